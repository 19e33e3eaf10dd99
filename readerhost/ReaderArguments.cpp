/*
 * Cuts an argument string into words and looks among them for a thread count; quotes have no
 * effect.
 */
#include "readerhost/ReaderArguments.h"

#include <sstream>

namespace readerhost {

std::vector<std::string> readerArgumentWords(const std::string& args)
{
    std::vector<std::string> pieces;
    std::istringstream in(args);
    for (std::string word; std::getline(in, word, ' ');)
        if (!word.empty()) pieces.push_back(word);
    return pieces;
}

// The "=" in the prefix keeps a longer option that merely begins with --threads from matching.
bool isThreadsOption(const std::string& word) { return word == "--threads" || word.rfind("--threads=", 0) == 0; }

bool holdsReaderThreads(const std::string& args)
{
    for (const std::string& word : readerArgumentWords(args))
        if (isThreadsOption(word)) return true;
    return false;
}

} // namespace readerhost
