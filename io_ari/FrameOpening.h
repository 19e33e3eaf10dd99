#pragma once
// The opening every probe and decode shares: the file loaded as far as its header says, its
// header validated once (with the content version patched down where the decoder is older than
// the file) and a decoder made for the reader's threads. Later steps take the validated header
// from here; none checks it again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ArriRaw/ArriRawImageDecoder.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "KelFB/StreamingFrameBufferIO.h"
#include "KelUtil/FileStream.h"

namespace ioari {

class FrameOpening {
public:
    // Told the file's own content version when it was patched down to `decoderVersion`, before
    // any refusal of the header, so that the caller can say so.
    using VersionNotice = std::function<void(std::uint32_t fileVersion, std::int32_t decoderVersion)>;

    // What is loaded: the image data too (a decode), or for a regular file the header alone (a
    // probe, which reads no sample; whether the file holds the image data is then told by its size).
    enum class Load { HeaderAndImage, HeaderOnly };

    // Fails the read (failRead) when the file is too large, cannot be loaded, has no valid header
    // ("reading metadata: " and the decoder's message) or does not hold its image data.
    FrameOpening(const std::string& filename, const KelFB::StreamingFrameBufferIO& io, int threads,
                 const VersionNotice& notice, Load load = Load::HeaderAndImage);
    FrameOpening(const FrameOpening&) = delete;
    FrameOpening& operator=(const FrameOpening&) = delete;

    const ArriRaw::RawImageMetadata& metadata() const noexcept { return metadata_; }
    const ArriRawMeta::ArriFileHeaderV3& header() const noexcept { return metadata_.arriFileHeader(); }
    ArriRaw::ArriRawImageDecoder& decoder() noexcept { return decoder_; }
    // The loaded file; only its image data is read from here (nothing of it with Load::HeaderOnly).
    const unsigned char* bytes() const noexcept { return static_cast<const unsigned char*>(stream_.data()); }
    std::size_t size() const noexcept { return stream_.size(); }

private:
    // Declared before the stream: the stream's extent callback fills them while it loads.
    ArriRaw::RawImageMetadata metadata_;
    ArriRaw::ErrorValue headerStatus_;
    std::optional<std::uint32_t> fileVersion_;
    // The regular file's size when only its header is loaded, else empty.
    std::optional<std::uint64_t> headerOnlyFileSize_;
    KelUtil::FileStream stream_;
    ArriRaw::ArriRawImageDecoder decoder_;
};

} // namespace ioari
