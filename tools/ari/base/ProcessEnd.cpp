#include "base/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace ari {

void endProcess(int status) noexcept
{
    // A stream that fails to flush here already failed the command that wrote to it, or was a
    // message on the way out: the status stands either way.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::exit(status);
#else
    std::_Exit(status);
#endif
}

} // namespace ari
