#pragma once
// A mistake on the command line: the message goes to stderr and ari exits with status 2.
#include <stdexcept>

namespace ari {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int exitUsage = 2;

} // namespace ari
