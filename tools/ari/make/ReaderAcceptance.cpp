#include "make/ReaderAcceptance.h"

#include <string>

#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/RawImageMetadata.h"
#include "base/UsageError.h"

namespace ari {
namespace {

void refuseOn(const ArriRaw::ErrorValue& status)
{
    if (status.isError()) throw UsageError(std::string("the reader would refuse that file: ") + status.message());
}

} // namespace

void checkReaderTakesHeader(const ArriRawMeta::ArriFileHeaderV3& header)
{
    // A valid header places its image data beyond itself; an invalid one gets no further than
    // the header's own size, and the read then says why.
    if (ArriRaw::ArriRawImageDecoder::fileExtent(&header, sizeof header) > sizeof header) return;
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    refuseOn(decoder.read(metadata, &header, sizeof header));
}

void checkReaderTakesFile(const std::vector<std::uint8_t>& file)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    refuseOn(decoder.read(metadata, file.data(), file.size()));
    ArriRaw::ArriRawDecoderSettings settings;
    refuseOn(settings.setFromFileHeader(metadata));
    refuseOn(decoder.setup(settings));
}

} // namespace ari
