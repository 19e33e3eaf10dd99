#pragma once
// The decoder that parses a file's header and renders its frame.
#include <cstdint>

#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Export.h"
#include "ArriRaw/RgbImageData.h"

namespace ArriRaw {

class RawImageMetadata;

class ARRIRAW_API ArriRawImageDecoder : public ArriRawDecoder {
public:
    ArriRawImageDecoder() noexcept;
    ~ArriRawImageDecoder() override;

    // Validates the file's header and copies it into `metadata`. `bytes` is the whole file.
    // The same as readHeader followed by checkImageData.
    ErrorValue read(RawImageMetadata& metadata, const void* bytes, unsigned long size) noexcept;

    // How much of a file the reads look at, from its first `size` bytes: the end of the image data
    // (a packed stream rounded up to its 32-bit words) when they hold a valid header, but never
    // less than `size` itself. The reads give the same answers on that prefix as on the whole file, so a caller
    // need load no more; a file of junk costs its header.
    static std::uint64_t fileExtent(const void* head, unsigned long size) noexcept;

    // Renders the frame of the file `bytes` into the mapped planes, whose size must be the final
    // dimensions. The file is validated again: nothing outside [bytes, bytes + size) is read.
    ErrorValue read(RgbImageDataTpl<unsigned short>& image, const void* bytes, unsigned long size) noexcept;
    ErrorValue read(RgbImageDataTpl<half>& image, const void* bytes, unsigned long size) noexcept;

    // The same steps for a host that loads a file only as far as its header says and validates
    // the header once: readHeader on the file's first bytes, fileExtent(metadata) to know what to
    // load, checkImageData on what was loaded, then the read below, which takes the header from
    // `metadata` and reads only the image data from `bytes`.

    // Every check of read(metadata, ...) but the last: the first `size` bytes of a file must hold a
    // whole header with valid values. Same messages; `metadata` is valid only on success.
    static ErrorValue readHeader(RawImageMetadata& metadata, const void* head, unsigned long size) noexcept;
    // Where the image data of the header in `metadata` ends (0 when it holds none).
    static std::uint64_t fileExtent(const RawImageMetadata& metadata) noexcept;
    // The last check of read(metadata, ...): a file of `size` bytes holds that image data.
    static ErrorValue checkImageData(const RawImageMetadata& metadata, unsigned long size) noexcept;
    // Renders the file whose header `metadata` holds; its header is not checked again, and
    // nothing outside [bytes, bytes + size) is read.
    ErrorValue read(RgbImageDataTpl<unsigned short>& image, const RawImageMetadata& metadata, const void* bytes,
                    unsigned long size) noexcept;
    ErrorValue read(RgbImageDataTpl<half>& image, const RawImageMetadata& metadata, const void* bytes,
                    unsigned long size) noexcept;
};

} // namespace ArriRaw
