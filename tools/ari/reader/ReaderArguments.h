#pragma once
// IOARI_ARGS as `ari convert` hands it to its readers: the command line's thread count merged
// into the user's variable, and the variable checked by the reader itself before any work.
#include <string>

#include "reader/PluginLoader.h"

namespace ari {

// `args` with every --threads option (with "=N" or a separate value word) replaced by
// --threads=N; every other word kept as it was. Words are cut at spaces as the reader cuts them
// (readerhost/ReaderArguments.h, which also tells whether `args` holds a thread count).
std::string withReaderThreads(const std::string& args, int threads);

// Makes one reader with the current IOARI_ARGS and throws UsageError, with the reader's own
// lines, when it refused the variable (it then silently falls back to its defaults, which a
// conversion must not do). Its other lines go to stderr (unless `quiet`), never to stdout.
void checkReaderAcceptsArguments(const PluginLoader& plugin, bool quiet);

} // namespace ari
