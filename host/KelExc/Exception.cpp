/*
 * Holds the message text; what() points into it until the next append.
 */
#include "KelExc/Exception.h"

#include <utility>

namespace KelExc {

Exception::Exception(std::string text) : text_(std::move(text)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return text_.c_str(); }

} // namespace KelExc
