// Decodes one ARRIRAW frame, under the file's own settings, to a 16-bit binary PPM (P6, maxval
// 65535, big-endian samples) through libarriraw's public interface.
#include <ArriRaw/ArriRawDecoder.h>
#include <ArriRaw/RawImageMetadata.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Returns the exit code so that main can report and leave in one statement. Run-time failures give
// 1, wrong usage gives 2.
int fail(const char* what, const ArriRaw::ErrorValue& status)
{
    std::fprintf(stderr, "decode_to_ppm: %s: %s\n", what, status.message());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: decode_to_ppm IN.ari OUT.ppm\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read the stream buffer directly and do not set the stream's fail state, so !in
    // catches a failed open and the second test a file that yielded no bytes.
    if (!in || file.empty()) {
        std::fprintf(stderr, "decode_to_ppm: cannot read %s\n", argv[1]);
        return 1;
    }

    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    // A status that converts to true is an error, here and in the calls below.
    if (auto status = decoder.read(metadata, file.data(), file.size()); status) return fail("header", status);
    ArriRaw::ArriRawDecoderSettings settings;
    if (auto status = settings.setFromFileHeader(metadata); status) return fail("settings", status);
    if (auto status = decoder.setup(settings); status) return fail("setup", status);
    const auto& image = metadata.arriFileHeader().Image;
    int width = 0, height = 0;
    // Asked after setup because the settings can affect the output size. This size, not the stored
    // raster, governs the buffers below.
    if (auto status = decoder.getFinalDimensions(static_cast<int>(image.Width), static_cast<int>(image.Height),
                                                 width, height);
        status)
        return fail("size", status);

    // Three planes, one after another, each row tightly packed.
    const std::size_t planeSize = std::size_t(width) * std::size_t(height);
    // Holds all red samples, then green, then blue. The planes are mapped onto this storage, so it
    // must not be resized before the interleaving.
    std::vector<unsigned short> rgb(3 * planeSize);
    ArriRaw::RgbImageDataTpl<unsigned short> planes;
    if (auto status = planes.map(rgb.data(), rgb.data() + planeSize, rgb.data() + 2 * planeSize,
                                 std::size_t(width) * sizeof(unsigned short), width, height, 0);
        status)
        return fail("planes", status);
    if (auto status = decoder.read(planes, file.data(), file.size()); status) return fail("decode", status);

    // Interleave into PPM order, most significant byte first.
    std::vector<unsigned char> pixels(planeSize * 6);
    for (std::size_t i = 0; i < planeSize; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const unsigned short sample = rgb[c * planeSize + i];
            // Shifting gives the same byte order on any host: 0x1234 becomes 0x12, 0x34. For pixel
            // 1, green comes from rgb[planeSize + 1] and goes to bytes 8 and 9.
            pixels[i * 6 + c * 2] = static_cast<unsigned char>(sample >> 8);
            pixels[i * 6 + c * 2 + 1] = static_cast<unsigned char>(sample & 0xff);
        }
    std::ofstream out(argv[2], std::ios::binary);
    // A single whitespace byte must separate maxval from the samples, and binary mode keeps
    // newline bytes from being translated.
    out << "P6\n" << width << ' ' << height << "\n65535\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // Flushing brings out write errors still hidden by buffering. A failed open also ends up here,
    // since writes to a failed stream do nothing.
    if (!out.flush()) {
        std::fprintf(stderr, "decode_to_ppm: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[2], width, height);
    return 0;
}
