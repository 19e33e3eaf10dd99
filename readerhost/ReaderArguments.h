#pragma once
// IOARI_ARGS as a host reads it before making a reader: the words the reader cuts it into, and
// whether it gives the reader a thread count (which then wins over a host's own default).
#include <string>
#include <vector>

namespace readerhost {

// `args` cut at spaces as the reader cuts it, empty pieces left out.
std::vector<std::string> readerArgumentWords(const std::string& args);

// "--threads" (its value the next word) or "--threads=N".
bool isThreadsOption(const std::string& word);

// Whether `args` gives the reader a thread count.
bool holdsReaderThreads(const std::string& args);

} // namespace readerhost
