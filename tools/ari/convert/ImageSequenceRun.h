#pragma once
// The image-sequence run of `ari convert`: request.jobs workers (this thread one of them), each
// with its own reader, take the next frame until none is left or a failure stops them. A job
// decodes its next frame while a second thread encodes and publishes the one before
// (DecodeAndPublish), so at most two frames of a job are in flight, each in a slot of its own
// (FrameSlots). Progress on stderr or stdout; each frame's failure and the reader's lines about
// it on stderr after the input's name.
#include <vector>

#include "convert/ConvertRequest.h"
#include "convert/ReaderFactory.h"
#include "convert/RunSummary.h"

namespace ari {

// What the frames came to (missing left 0). Throws, once every worker has ended, a failure
// outside any one frame (a reader that cannot be made).
ImageRunCounts runImageSequence(const std::vector<FrameTask>& tasks, const ConvertRequest& request, const ReaderFactory& makeReader);

} // namespace ari
