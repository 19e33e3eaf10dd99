#pragma once
// `ari convert --verify`: every expected output of the selection (the chunk, or the whole list)
// must be a file under its final name (a temporary .ari-tmp-* does not count) whose pixels all
// read back through OpenImageIO. Prints a line per bad frame on stdout, in list order,
// "FRAME OUTPUT: missing" or "FRAME OUTPUT: unreadable: REASON" (a single file: "OUTPUT: ..."),
// and with --chunk-size a last line "redo chunks: I J ..." naming the chunks that hold them.
#include "FrameTasks.h"

namespace ari {

// `jobs`: files read at once; 0 chooses from the machine. Returns the exit status: 0 when every
// output is good, 1 when one is not.
int verifyOutputs(const FrameSource& source, int jobs);

} // namespace ari
