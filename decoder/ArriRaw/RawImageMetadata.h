#pragma once
// The parsed and validated header of one file. Filled by ArriRawImageDecoder::read or readHeader;
// the reads that take one rely on it without checking the header again.
#include "ArriRaw/Export.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"

namespace ArriRaw {

class ARRIRAW_API RawImageMetadata {
public:
    RawImageMetadata() noexcept;

    // The header as stored, byte for byte; all zero until a read succeeded.
    const ArriRawMeta::ArriFileHeaderV3& arriFileHeader() const noexcept { return header_; }
    bool isValid() const noexcept { return valid_; }

private:
    friend class ArriRawImageDecoder;
    ArriRawMeta::ArriFileHeaderV3 header_;
    bool valid_ = false;
};

} // namespace ArriRaw
