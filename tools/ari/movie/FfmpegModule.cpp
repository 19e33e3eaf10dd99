// Loads ari_ffmpeg.so (beside this program, or $ARI_FFMPEG_MODULE) once and forwards
// MovieEncoder to it.
#include <stdexcept>
#include <string>

#include "base/ProgramModule.h"
#include "movie/MovieEncoder.h"
#include "movie/MovieWriterEntry.h"

namespace ari {
namespace {

// Null until loadModule fills them; all four come from the same module, so a handle made by open
// goes back to that module's write, finish and close.
struct MovieWriterModule {
    MovieOpenFunction open = nullptr;
    MovieWriteFunction write = nullptr;
    MovieFinishFunction finish = nullptr;
    MovieCloseFunction close = nullptr;
};

MovieWriterModule loadModule()
{
    MovieWriterModule module;
    module.open = moduleFunctionAs<MovieOpenFunction>(ffmpegModule, movieOpenSymbol);
    module.write = moduleFunctionAs<MovieWriteFunction>(ffmpegModule, movieWriteSymbol);
    module.finish = moduleFunctionAs<MovieFinishFunction>(ffmpegModule, movieFinishSymbol);
    module.close = moduleFunctionAs<MovieCloseFunction>(ffmpegModule, movieCloseSymbol);
    return module;  // stays loaded for the life of the process
}

const MovieWriterModule& movieWriter()
{
    // Set up by the first call, once even if threads race for it; later calls from any encoder
    // share the same functions.
    static const LoadedModule<MovieWriterModule> module(loadModule);
    return module.functions();
}

} // namespace

MovieEncoder::MovieEncoder(const MovieSettings& settings, int fd)
{
    // The module receives the address of handle_ to store its encoder in.
    callModule([&](char* error, std::size_t errorSize) { return movieWriter().open(&settings, fd, &handle_, error, errorSize); });
}

MovieEncoder::~MovieEncoder()
{
    // A null handle means there is nothing to close.
    if (handle_) movieWriter().close(handle_);
}

void MovieEncoder::write(std::span<const std::uint16_t> rgb)
{
    // The size counts 16-bit codes, not bytes or pixels: 1920x1080 RGB is 6220800.
    callModule([&](char* error, std::size_t errorSize) { return movieWriter().write(handle_, rgb.data(), rgb.size(), error, errorSize); });
    // Reached only if the call above does not throw, so a write that throws is not counted.
    ++frames_;
}

void MovieEncoder::finish()
{
    // Leaves handle_ set, so the destructor still closes the encoder afterwards.
    callModule([&](char* error, std::size_t errorSize) { return movieWriter().finish(handle_, error, errorSize); });
}

} // namespace ari
