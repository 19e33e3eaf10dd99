#pragma once
// A temporary folder with files made by `ari make`, conversions by the real `ari convert`, the
// reference frame decoded by the real plug-in, and files read back with OpenImageIO.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AriProgram.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/PluginLoader.h"
#include "reader/ReaderSettings.h"
#include "TempFolder.h"

namespace ari::test {

struct ImageRead {
    OIIO::ImageSpec imageSpec;
    std::vector<std::uint16_t> samples;  // as read in the asked type (16-bit or half bits)
};

// `file` opened with OpenImageIO, its header (size, sample format, metadata) in image.imageSpec;
// nothing, and a test failure, when OpenImageIO cannot open it.
inline std::unique_ptr<OIIO::ImageInput> openImage(const std::string& file, ImageRead& image)
{
    auto in = OIIO::ImageInput::open(file);
    if (!in) {
        ADD_FAILURE() << "OpenImageIO cannot open " << file << ": " << OIIO::geterror();
        return in;
    }
    image.imageSpec = in->spec();
    return in;
}

// What OpenImageIO reads of a file's header, without its pixels.
inline ImageRead readHeader(const std::string& file)
{
    ImageRead image;
    openImage(file, image);
    return image;
}

struct FloatRead {
    OIIO::ImageSpec imageSpec;
    std::vector<float> samples;  // every channel of every pixel, as OpenImageIO converts them
};

inline FloatRead readFloatImage(const std::string& file)
{
    ImageRead header;
    FloatRead image;
    const auto in = openImage(file, header);
    if (!in) return image;
    image.imageSpec = header.imageSpec;
    image.samples.resize(std::size_t(header.imageSpec.width) * header.imageSpec.height * header.imageSpec.nchannels);
    EXPECT_TRUE(in->read_image(0, 0, 0, header.imageSpec.nchannels, OIIO::TypeFloat, image.samples.data()))
        << file << ": " << in->geterror();
    return image;
}

class ConvertFixture : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }

    // A small file (or, with a pattern and --frames, a sequence); extra options win.
    std::string make(const std::string& name, std::vector<std::string> options = {})
    {
        std::vector<std::string> arguments = {"make", "--width", "64", "--height", "36", "--scene", "sample"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path(name));
        const auto result = runAri(arguments, cleanEnvironment);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return path(name);
    }

    static ProgramResult convert(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "convert");
        return runAri(arguments, cleanEnvironment);
    }

    // The frame as the plug-in decodes it, with `settings` ("NAME=VALUE").
    static void decode(KelFB::FrameBuffer& fb, const std::string& file, const std::vector<std::string>& settings = {})
    {
        static PluginLoader plugin(IOARI_PLUGIN_PATH);
        const auto reader = plugin.create();
        for (const auto& setting : settings) applyAssignment(*reader, parseAssignment(setting));
        reader->readImage(fb, file, {});
    }

    static ImageRead readImage(const std::string& file, OIIO::TypeDesc as)
    {
        // OpenImageIO 2.4 reads 16-bit PPM samples off by one here and there: PPM is read by hand.
        if (std::filesystem::path(file).extension() == ".ppm") return readPpm(file);
        ImageRead image;
        const auto in = openImage(file, image);
        if (!in) return image;
        image.samples.resize(static_cast<std::size_t>(image.imageSpec.width) * image.imageSpec.height * image.imageSpec.nchannels);
        EXPECT_TRUE(in->read_image(0, 0, 0, image.imageSpec.nchannels, as, image.samples.data())) << in->geterror();
        in->close();
        return image;
    }

    // Binary PPM: "P6", width, height, maxval, one blank, then big-endian samples if maxval > 255.
    // 8-bit samples are scaled to 16 bits as OpenImageIO does (x 257).
    static ImageRead readPpm(const std::string& file)
    {
        ImageRead image;
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maxval = 0;
        in >> magic >> width >> height >> maxval;
        in.get();
        if (magic != "P6" || width <= 0 || height <= 0 || (maxval != 255 && maxval != 65535)) {
            ADD_FAILURE() << file << " is not a binary PPM";
            return image;
        }
        image.imageSpec = OIIO::ImageSpec(width, height, 3, maxval == 255 ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16);
        const std::size_t count = std::size_t(width) * height * 3, bytes = maxval == 255 ? 1 : 2;
        std::vector<unsigned char> raw(count * bytes);
        in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
        EXPECT_TRUE(in) << file << " is short";
        image.samples.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            image.samples[i] = static_cast<std::uint16_t>(bytes == 1 ? raw[i] * 257 : raw[2 * i] << 8 | raw[2 * i + 1]);
        return image;
    }

    // Sample c of the stored pixel (x, y) of the decoded frame.
    static std::uint16_t stored(const KelFB::FrameBuffer& fb, int c, int x, int y)
    {
        const KelFB::FrameBuffer* plane = &fb;
        for (int i = 0; i < c; ++i) plane = plane->nextPlane();
        return reinterpret_cast<const std::uint16_t*>(plane->pixels() + plane->scanlineSize() * std::size_t(y))[x];
    }

    std::vector<std::string> filesLeft() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool temporaryFilesLeft() const
    {
        for (const auto& name : filesLeft())
            if (name.find(".ari-tmp-") != std::string::npos) return true;
        return false;
    }

private:
    testsupport::TempFolder folder_;
};

} // namespace ari::test
