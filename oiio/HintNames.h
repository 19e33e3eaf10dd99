#pragma once
// The value names that the reader's three named settings accept, for the messages that list them
// when a hint names none of them. Whether a name is accepted is asked of the reader itself
// (ReaderHints.cpp); the tests check that the reader accepts every name listed here.
#include <string>
#include <vector>

namespace arioiio {

const std::vector<std::string>& debayerNames();
const std::vector<std::string>& colorSpaceNames();
const std::vector<std::string>& downScaleModeNames();

} // namespace arioiio
