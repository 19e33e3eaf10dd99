#pragma once
// Converts one frame in two steps, so that a job can decode the next frame while the last one is
// encoded: decodeFrame reads IN through the reader; encodeAndPublish lays out the pixels for the output
// format (turned upright unless --keep-orientation and the format records it; through the review
// transform and --resize when asked), encodes the file in memory and publishes it at OUT
// (OutputFile).
#include <string>
#include <vector>

#include "convert/FrameSlot.h"
#include "output/OutputFile.h"
#include "picture/FramePixels.h"
#include "picture/FileOptions.h"
#include "picture/PictureOptions.h"
#include "reader/ReaderSettings.h"

namespace KelFB {
class FrameBuffer;
class FrameBufferIO;
}

namespace ari {

// The colour space `ari convert` sets on its readers (PictureOptions::colorSpace): the format's
// defaultColorSpace when neither a --set nor IOARI_ARGS (`readerArgs`) chose one, else none.
std::string colorSpaceToSet(FileFormat format, const std::vector<SettingAssignment>& settings, const std::string& readerArgs);

// Decodes IN into slot.frame, for the formats that read interleaved pixels straight into
// slot.pixels (kept from frame to frame). Sets picture.colorSpace (if any) on the reader first.
// Throws what the reader throws.
void decodeFrame(KelFB::FrameBufferIO& reader, const std::string& in, const PictureOptions& picture, FileFormat format,
                 FrameSlot& slot);
// The same with the colour space to set (empty: none) and whether to decode into slot.pixels.
void decodeFrame(KelFB::FrameBufferIO& reader, const std::string& in, const std::string& colorSpace, bool intoPixels,
                 FrameSlot& slot);

// True when --set or IOARI_ARGS (`readerArgs`) chose the reader's colour space.
bool colorSpaceChosen(const std::vector<SettingAssignment>& settings, const std::string& readerArgs);

// Encodes the slot's frame, in its pixels and in `scratch`, both kept from frame to frame.
// Throws on any failure; OUT is then left as it was and no temporary file remains. Kept when
// `rules` forbid replacing a file that appeared at OUT meanwhile.
Publication encodeAndPublish(FrameSlot& slot, const std::string& out, const PictureOptions& picture, const FileOptions& file,
                             const PublishRules& rules, FrameScratch& scratch);

} // namespace ari
