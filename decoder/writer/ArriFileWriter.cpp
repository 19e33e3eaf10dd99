// A whole synthetic file: header record, zero padding up to the data offset, packed mosaic.
#include "writer/ArriFileWriter.h"

#include <cstring>
#include <stdexcept>

namespace ArriRaw {

// Both size checks run before anything is built, so a mismatched description throws and no partial
// file is returned.
std::vector<std::uint8_t> makeArriFile(const ArriFileFields& fileFields, const MosaicImage& mosaic) {
    if (mosaic.width != fileFields.width || mosaic.height != fileFields.height)
        throw std::invalid_argument("mosaic size differs from the raster size of the file");
    // Equality passes: the data then follows the header directly, with no padding.
    if (fileFields.dataOffset < sizeof(ArriRawMeta::ArriFileHeaderV3))
        throw std::invalid_argument("data offset lies inside the header");
    // Changes made by editHeader reach only this record; the layout below still follows
    // fileFields, so header and bytes can disagree.
    const ArriRawMeta::ArriFileHeaderV3 header = makeHeader(fileFields);
    const std::vector<std::uint8_t> data = packMosaic(mosaic, fileFields.dataType);
    // Zero-filling here supplies the padding, since the two copies leave the gap untouched.
    std::vector<std::uint8_t> file(fileFields.dataOffset + data.size(), 0);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + fileFields.dataOffset, data.data(), data.size());
    return file;
}

std::vector<std::uint8_t> makeArriFile(const ArriFileFields& fileFields, Scene scene) {
    return makeArriFile(fileFields, mosaicFromLinearRgb(fileFields, makeScene(scene, fileFields.width, fileFields.height)));
}

} // namespace ArriRaw
