// A whole synthetic file: header record, zero padding up to the data offset, packed mosaic.
#include "writer/ArriFileWriter.h"

#include <cstring>
#include <stdexcept>

namespace ArriRaw {

// The layout follows fileSpec, not the finished record: an editHeader that changes ImageDataOffset
// or DataType alters only header bytes, while the data keeps its place and packing.
std::vector<std::uint8_t> makeArriFile(const ArriFileSpec& fileSpec, const MosaicImage& mosaic) {
    if (mosaic.width != fileSpec.width || mosaic.height != fileSpec.height)
        throw std::invalid_argument("mosaic size differs from the raster size of the file");
    // An offset equal to the record size passes and leaves no padding. This check also keeps the
    // two copies below from overlapping.
    if (fileSpec.dataOffset < sizeof(ArriRawMeta::ArriFileHeaderV3))
        throw std::invalid_argument("data offset lies inside the header");
    const ArriRawMeta::ArriFileHeaderV3 header = makeHeader(fileSpec);
    const std::vector<std::uint8_t> data = packMosaic(mosaic, fileSpec.dataType);
    std::vector<std::uint8_t> file(fileSpec.dataOffset + data.size(), 0);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + fileSpec.dataOffset, data.data(), data.size());
    return file;
}

// The same fileSpec drives scene size, encoding and packing, so the size check above holds.
std::vector<std::uint8_t> makeArriFile(const ArriFileSpec& fileSpec, Scene scene) {
    return makeArriFile(fileSpec, mosaicFromLinearRgb(fileSpec, makeScene(scene, fileSpec.width, fileSpec.height)));
}

} // namespace ArriRaw
