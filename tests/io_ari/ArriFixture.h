#pragma once
// Synthetic .ari files written to a temporary folder with the decoder's file writer.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "writer/ArriFileWriter.h"

namespace ioari::test {

// A small file: 64 x 36 flat grey, unless the fileSpec says otherwise.
inline ArriRaw::ArriFileSpec smallSpec(int width = 64, int height = 36)
{
    ArriRaw::ArriFileSpec fileSpec;
    fileSpec.width = width;
    fileSpec.height = height;
    return fileSpec;
}

// The test's files, in a temporary folder removed when the test ends.
class TempFiles {
public:
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) { return folder_.write(name, bytes); }
    std::string write(const std::string& name, const ArriRaw::ArriFileSpec& fileSpec,
                      ArriRaw::Scene scene = ArriRaw::Scene::Flat)
    {
        return write(name, ArriRaw::makeArriFile(fileSpec, scene));
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

private:
    testsupport::TempFolder folder_;
};

} // namespace ioari::test
