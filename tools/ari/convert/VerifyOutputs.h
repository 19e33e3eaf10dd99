#pragma once
// `ari convert --verify`: every expected output of the selection (the chunk, or the whole list)
// must be a file under its final name (a temporary .ari-tmp-* does not count) whose pixels all
// read back through OpenImageIO. Prints a line per bad frame on stdout, in list order,
// "FRAME OUTPUT: missing" or "FRAME OUTPUT: unreadable: REASON" (a single file: "OUTPUT: ..."),
// and with --chunk-size a last line "redo chunks: I J ..." naming the chunks that hold them; when
// all are good, one line that says so (none with -q).
//
// For scripts, --print0 puts on stdout one record per bad frame instead, four fields each ended
// by a NUL: CHUNK (its number under --chunk-size, else empty), FRAME (empty for a single file),
// STATE ("missing" or "unreadable") and OUTPUT, the path as is; the lines above go to stderr. A
// path may hold any byte but NUL, so nothing needs to be cut out of a line of prose.
#include "frames/FrameTasks.h"

namespace ari {

struct VerifyReport {
    bool records = false;  // --print0
    bool quiet = false;    // -q: no line when all are good
};

// `jobs`: files read at once; 0 chooses from the machine. Returns the exit status: 0 when every
// output is good, 1 when one is not.
int verifyOutputs(const FrameSource& source, int jobs, const VerifyReport& style);

} // namespace ari
