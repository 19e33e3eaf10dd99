#pragma once
// The body of a module's entry point (ari_oiio.so, ari_ocio.so, ari_ffmpeg.so, ari_imagefiles.so,
// ari_fonts.so). Errors cross the
// dlsym boundary as text, so that no C++ exception unwinds through code of another build: `work`
// runs; 0 when it returns, 1 with the exception's text in `error` when it throws.
#include <cstddef>
#include <cstdio>
#include <exception>

// An entry point of a module, looked up by name with dlsym.
#define ARI_ENTRY extern "C" __attribute__((visibility("default")))

namespace ari {

template <class Work>
int errorsAsText(char* error, std::size_t errorSize, Work&& work) noexcept
{
    try {
        work();
        return 0;
    } catch (const std::exception& failure) {
        std::snprintf(error, errorSize, "%s", failure.what());
    } catch (...) {
        std::snprintf(error, errorSize, "%s", "unknown error");
    }
    return 1;
}

} // namespace ari
