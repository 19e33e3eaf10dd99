#pragma once
// Synthetic .ari files written to a temporary folder with the decoder's file writer.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "writer/ArriFileWriter.h"

namespace ioari::test {

// A small file: 64 x 36 flat grey, unless the fileFields says otherwise.
inline ArriRaw::ArriFileFields smallFields(int width = 64, int height = 36)
{
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = width;
    fileFields.height = height;
    return fileFields;
}

// The test's files, in a temporary folder removed when the test ends.
class TempFiles {
public:
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) { return folder_.write(name, bytes); }
    std::string write(const std::string& name, const ArriRaw::ArriFileFields& fileFields,
                      ArriRaw::Scene scene = ArriRaw::Scene::Flat)
    {
        return write(name, ArriRaw::makeArriFile(fileFields, scene));
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

private:
    testsupport::TempFolder folder_;
};

} // namespace ioari::test
