// The decoder's front end on arbitrary bytes: header validation and parse, settings from the
// header, set-up and final dimensions; for small frames also the render, twice, into planes
// pre-filled with two different patterns, which must come out identical (every sample written,
// nothing depending on what the planes held). The decoder never throws: any exception is a fault.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRaw/RgbImageData.h"
#include "FuzzSettings.h"

namespace {

// 65536 pixels, for example 256 x 256.
constexpr long maxRenderedPixels = 1 << 16;  // keeps each run in milliseconds

// Aborting is what makes the fuzzing engine count the input as a crash and keep it.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "header fuzzer: %s\n", what);
    std::abort();
}

// Renders into planes pre-filled with the given bit pattern and returns the samples. On failure ok
// is false and the contents are not meant to be compared.
template <class T>
std::vector<T> renderWith(ArriRaw::ArriRawImageDecoder& decoder, const std::uint8_t* data, std::size_t size, int width,
                          int height, std::uint16_t fill, bool& ok)
{
    const std::size_t plane = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<T> pixels(plane * 3);
    T filler;
    // setBits stores the raw pattern, whereas assigning 0xFFFF to a half would convert the number
    // and overflow to infinity.
    if constexpr (std::is_same_v<T, half>)
        filler.setBits(fill);
    else
        filler = fill;
    std::fill(pixels.begin(), pixels.end(), filler);
    ArriRaw::RgbImageDataTpl<T> image;
    if (image.map(pixels.data(), pixels.data() + plane, pixels.data() + 2 * plane, width * sizeof(T), width, height, 0))
        fault("map refused planes of the final size");
    ok = !decoder.read(image, data, size).isError();
    return pixels;
}

template <class T>
void renderTwice(ArriRaw::ArriRawImageDecoder& decoder, const std::uint8_t* data, std::size_t size, int width, int height)
{
    bool firstOk = false, secondOk = false;
    // The two fills differ in every bit, so a sample the decoder leaves alone differs between the
    // results. Sharing one decoder also exposes state carried over from the first render.
    const auto first = renderWith<T>(decoder, data, size, width, height, 0x0000, firstOk);
    const auto second = renderWith<T>(decoder, data, size, width, height, 0xFFFF, secondOk);
    if (firstOk != secondOk) fault("the same render succeeded once and failed once");
    // Compared as bytes because NaN samples of type half never compare equal by value.
    if (firstOk && std::memcmp(first.data(), second.data(), first.size() * sizeof(T)) != 0)
        fault("a rendered frame left samples unwritten");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    // A rejected input is a normal result, so it returns 0; only broken promises reach fault.
    if (decoder.read(metadata, data, size).isError()) return 0;
    const auto& header = metadata.arriFileHeader();

    ArriRaw::ArriRawDecoderSettings settings;
    if (settings.setFromFileHeader(metadata).isError()) return 0;
    const fuzz::FuzzSettings wanted = fuzz::fuzzSettings(data, size);
    // Mode 6 is not one of the decoder's tiers, so it leaves the mode that setFromFileHeader
    // chose.
    if (wanted.debayerMode <= 5) (void)settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(wanted.debayerMode));
    (void)settings.setColorSpace(static_cast<ArriRaw::ColorSpace>(wanted.colorSpace));
    if (wanted.proxy) settings.setProxyMode(true);
    if (wanted.anamorphFactor != 0.0) (void)settings.setAnamorphFactor(wanted.anamorphFactor);
    if (wanted.sharpness > 0) (void)settings.setSharpness(wanted.sharpness);
    // Tested against 0 rather than for being positive, so that the -5 from fuzzSettings reaches
    // the setter. Setter results are dropped on purpose: a refused value must not end the run.
    if (wanted.iso != 0) (void)settings.setISO(wanted.iso);
    if (wanted.downscaleMode >= 0) (void)settings.setDownscaleMode(static_cast<ArriRaw::DownscaleMode>(wanted.downscaleMode));
    (void)decoder.setNumCpus(wanted.threads);
    if (decoder.setup(settings).isError()) return 0;

    // Starting at -1 means a call that reports success without setting the sizes is caught by the
    // range check.
    int width = -1, height = -1;
    const bool sized = !decoder.getFinalDimensions(static_cast<int>(header.Image.Width),
                                                   static_cast<int>(header.Image.Height), width, height)
                            .isError();
    if (!sized) return 0;
    // Tested before the size limit, so large frames are covered too. An odd size such as 961 x 540
    // is a fault.
    if (width < 2 || height < 2 || width % 2 || height % 2) fault("final dimensions out of range");
    if (long(width) * height > maxRenderedPixels) return 0;
    // Colour space 3 is rendered to half-float planes, the others to 16-bit integers. The
    // requested value decides, not the setter's result.
    if (wanted.colorSpace == 3)
        renderTwice<half>(decoder, data, size, width, height);
    else
        renderTwice<unsigned short>(decoder, data, size, width, height);
    return 0;
}
