#pragma once
// What the OpenImageIO plug-in tests share: .ari files written by the decoder's writer into a
// temporary folder, the real io_ari.so loaded directly (the reference every OpenImageIO read is
// compared with), OpenImageIO pointed at the built plug-in, and child processes for iinfo and
// oiiotool.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "writer/ArriFileWriter.h"

namespace arioiio::test {

// A temporary folder that also writes .ari files.
class AriFolder : public testsupport::TempFolder {
public:
    // A chart scene: flat patches in distinct colours, so that wrong channels or rows show.
    std::string writeAri(const std::string& name, const ArriRaw::ArriFileFields& fileFields) const
    {
        return write(name, ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::ColorChart));
    }
};

// What an OpenImageIO input reports about its image (OpenImageIO calls it the ImageSpec).
inline const OIIO::ImageSpec& description(const OIIO::ImageInput& input) { return input.spec(); }

inline ArriRaw::ArriFileFields smallFields(int width = 320, int height = 180)
{
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = width;
    fileFields.height = height;
    return fileFields;
}

// Once per process, before any other OpenImageIO call: find ari.imageio.so in the build.
inline void useBuiltPlugin()
{
    static const bool done = [] {
        OIIO::attribute("plugin_searchpath", ARI_IMAGEIO_DIR);
        return true;
    }();
    (void)done;
}

// A reader setting as the reader's named setters take it.
using SettingValue = std::variant<std::string, int, double>;
using Settings = std::map<std::string, SettingValue>;

// The same settings as OpenImageIO open-config hints "ari:NAME".
inline OIIO::ImageSpec hintsFor(const Settings& settings)
{
    OIIO::ImageSpec config;
    for (const auto& [name, value] : settings) {
        const std::string hint = "ari:" + name;
        if (const auto* text = std::get_if<std::string>(&value)) config.attribute(hint, *text);
        if (const auto* whole = std::get_if<int>(&value)) config.attribute(hint, *whole);
        if (const auto* real = std::get_if<double>(&value)) config.attribute(hint, float(*real));
    }
    return config;
}

// io_ari.so loaded the way every host loads it.
class DirectReader {
public:
    static const DirectReader& instance()
    {
        static const DirectReader reader;
        return reader;
    }

    std::unique_ptr<KelFB::FrameBuffer> decode(const std::string& file, const Settings& settings = {}) const
    {
        const auto reader = create(settings);
        auto frame = std::make_unique<KelFB::FrameBuffer>();
        reader->readImage(*frame, file, KelFB::FrameBufferIO::ReadRequest{});
        return frame;
    }

    std::unique_ptr<KelFB::FBInfo> probe(const std::string& file, const Settings& settings = {}) const
    {
        const auto reader = create(settings);
        auto info = std::make_unique<KelFB::FBInfo>();
        reader->getImageInfo(file, *info);
        return info;
    }

    struct Destroyer {
        void (*destroy)(KelFB::FrameBufferIO*);
        void operator()(KelFB::FrameBufferIO* reader) const { destroy(reader); }
    };
    using Reader = std::unique_ptr<KelFB::FrameBufferIO, Destroyer>;

    Reader create(const Settings& settings = {}) const
    {
        Reader reader(create_(), Destroyer{destroy_});
        for (const auto& [name, value] : settings) {
            if (const auto* text = std::get_if<std::string>(&value)) reader->setStringAttribute(name, *text);
            if (const auto* whole = std::get_if<int>(&value)) reader->setIntAttribute(name, *whole);
            if (const auto* real = std::get_if<double>(&value)) reader->setDoubleAttribute(name, *real);
        }
        return reader;
    }

private:
    DirectReader()
    {
        void* handle = dlopen(IOARI_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        create_ = reinterpret_cast<KelFB::FrameBufferIO* (*)()>(dlsym(handle, "create"));
        destroy_ = reinterpret_cast<void (*)(KelFB::FrameBufferIO*)>(dlsym(handle, "destroy"));
        if (!create_ || !destroy_) throw std::runtime_error("io_ari.so lacks create/destroy");
    }
    KelFB::FrameBufferIO* (*create_)() = nullptr;
    void (*destroy_)(KelFB::FrameBufferIO*) = nullptr;
};

// The planar frame interleaved as OpenImageIO delivers it: R G B per pixel, 16-bit words.
inline std::vector<std::uint16_t> interleaved(const KelFB::FrameBuffer& frame)
{
    const int width = frame.width(), height = frame.height();
    std::vector<std::uint16_t> pixels(std::size_t(width) * height * 3);
    int c = 0;
    for (const KelFB::FrameBuffer* plane = &frame; plane && c < 3; plane = plane->nextPlane(), ++c)
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(plane->pixels() + plane->scanlineSize() * y);
            for (int x = 0; x < width; ++x) pixels[(std::size_t(y) * width + x) * 3 + c] = row[x];
        }
    return pixels;
}

using testsupport::ProgramResult;

// Runs an OpenImageIO tool with OpenImageIO looking for plug-ins in the build's bin folder, plus
// `environment`.
inline ProgramResult runOiioTool(const std::string& program, const std::vector<std::string>& arguments,
                                 testsupport::Environment environment = {})
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    environment.emplace("OIIO_LIBRARY_PATH", ARI_IMAGEIO_DIR);
#ifdef CHILD_SANITIZER_PRELOAD
    // The plug-in is built with the sanitizers; the tools are not, so their runtime goes first.
    environment.emplace("LD_PRELOAD", CHILD_SANITIZER_PRELOAD);
    environment.emplace("ASAN_OPTIONS", "detect_leaks=0");
#endif
    return testsupport::runProgram(words, environment);
}

} // namespace arioiio::test
