/*
 * Merges a thread count into the reader's argument string, and finds out whether the reader
 * accepts IOARI_ARGS by creating one and reading what it prints.
 */
#include "reader/ReaderArguments.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/UsageError.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/ReaderOutput.h"
#include "readerhost/ReaderArguments.h"

namespace ari {

using readerhost::isThreadsOption;

std::string withReaderThreads(const std::string& args, int threads)
{
    const std::vector<std::string> pieces = readerhost::readerArgumentWords(args);
    std::string merged;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (isThreadsOption(pieces[i])) {
            // The separate form takes its value along, so with 8 threads "a --threads 4 b" becomes
            // "a b --threads=8".
            if (pieces[i] == "--threads" && i + 1 < pieces.size()) ++i;  // its value word
            continue;
        }
        merged += pieces[i] + " ";
    }
    return merged + "--threads=" + std::to_string(threads);
}

void checkReaderAcceptsArguments(const PluginLoader& plugin, bool quiet)
{
    const char* args = std::getenv("IOARI_ARGS");
    if (!args) return;
    // The reader reports a variable it refuses on standard output, which ari keeps for its report.
    ReaderOutput said;
    // The reader itself is not kept; only the lines it prints while being made matter.
    plugin.create();
    said.stop();
    std::string refusal, other;
    std::istringstream lines(said.text());
    for (std::string line; std::getline(lines, line);) {
        // A prefix test: rfind from position 0 can match only at the start of the line.
        if (line.rfind("ERROR: IOARI_ARGS", 0) == 0 || line.rfind("ERROR: bad IOARI_ARGS", 0) == 0)
            refusal += line + "\n";
        else
            other += "ari: " + line + "\n";
    }
    if (!quiet) std::cerr << other << std::flush;
    // Drops the last newline, which is there whenever `refusal` is not empty.
    if (!refusal.empty()) throw UsageError("the reader refuses IOARI_ARGS:\n" + refusal.substr(0, refusal.size() - 1));
}

} // namespace ari
