#pragma once
// printf-style construction of an error whose message names the field, the value and the limit.
#include "ArriRaw/ErrorValue.h"

namespace ArriRaw::core {

ErrorValue fail(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

} // namespace ArriRaw::core
