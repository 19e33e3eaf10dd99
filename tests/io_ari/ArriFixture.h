#pragma once
// Synthetic .ari files written to a temporary folder with the decoder's file writer.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "writer/ArriFileWriter.h"

namespace ioari::test {

inline std::string writeTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + "ioari-" + std::to_string(getpid()) + "-" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A small file: 64 x 36 flat grey, unless the fileSpec says otherwise.
inline ArriRaw::ArriFileSpec smallSpec(int width = 64, int height = 36)
{
    ArriRaw::ArriFileSpec fileSpec;
    fileSpec.width = width;
    fileSpec.height = height;
    return fileSpec;
}

// Removes its files when the test ends.
class TempFiles {
public:
    ~TempFiles()
    {
        for (const auto& path : paths_) std::remove(path.c_str());
    }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        paths_.push_back(writeTempFile(name, bytes));
        return paths_.back();
    }
    std::string write(const std::string& name, const ArriRaw::ArriFileSpec& fileSpec,
                      ArriRaw::Scene scene = ArriRaw::Scene::Flat)
    {
        return write(name, ArriRaw::makeArriFile(fileSpec, scene));
    }

private:
    std::vector<std::string> paths_;
};

} // namespace ioari::test
