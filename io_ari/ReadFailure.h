#pragma once
// How a probe or decode fails: one "ERROR: ARI: " line on stdout, then a KelFB::IOException
// whose text is "ARI: " and the message.
#include <string>

#include "ArriRaw/ErrorValue.h"

namespace ioari {

// `what` is the prefix naming the failed step ("reading metadata: ", "settings: " or empty).
[[noreturn]] void failRead(const std::string& what, const std::string& message);
[[noreturn]] void failRead(const std::string& what, const ArriRaw::ErrorValue& status);

} // namespace ioari
