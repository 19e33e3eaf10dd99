// A whole synthetic file: header record, zero padding up to the data offset, packed mosaic.
#include "ArriRaw/ArriFileWriter.h"

#include <cstring>
#include <stdexcept>

namespace ArriRaw {

std::vector<std::uint8_t> makeArriFile(const ArriFileSpec& spec, const MosaicImage& mosaic) {
    if (mosaic.width != spec.width || mosaic.height != spec.height)
        throw std::invalid_argument("mosaic size differs from the raster size of the file");
    if (spec.dataOffset < sizeof(ArriRawMeta::ArriFileHeaderV3))
        throw std::invalid_argument("data offset lies inside the header");
    const ArriRawMeta::ArriFileHeaderV3 header = makeHeader(spec);
    const std::vector<std::uint8_t> data = packMosaic(mosaic, spec.dataType);
    std::vector<std::uint8_t> file(spec.dataOffset + data.size(), 0);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + spec.dataOffset, data.data(), data.size());
    return file;
}

std::vector<std::uint8_t> makeArriFile(const ArriFileSpec& spec, Scene scene) {
    return makeArriFile(spec, mosaicFromLinearRgb(spec, makeScene(scene, spec.width, spec.height)));
}

} // namespace ArriRaw
