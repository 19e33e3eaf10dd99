#include "FrameOpening.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <sys/stat.h>

#include "ArriRaw/Enums.h"
#include "ArriRaw/Version.h"
#include "ContentVersion.h"
#include "DecoderSetup.h"
#include "ReadFailure.h"
#include "ReadLimits.h"

namespace ioari {
namespace {

constexpr std::size_t headerBytes = sizeof(ArriRawMeta::ArriFileHeaderV3);

// The file's size is checked before it is opened (checkFileSize), as a member initialiser must.
const std::string& checkedFile(const std::string& filename)
{
    checkFileSize(filename);
    return filename;
}

std::optional<std::uint64_t> regularFileSize(const std::string& filename)
{
    struct stat status {};
    if (::stat(filename.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

} // namespace

// The header is validated on the file's first page, read before the rest is loaded: a hostile
// header is refused at the cost of that page, whatever the file's size, and the header the decoder
// keeps is that page's (content version patched), so the loaded bytes are never patched.
FrameOpening::FrameOpening(const std::string& filename, const KelFB::StreamingFrameBufferIO& io, int threads,
                           const VersionNotice& notice, Load load)
    : headerOnlyFileSize_(load == Load::HeaderOnly ? regularFileSize(filename) : std::nullopt),
      stream_(checkedFile(filename), static_cast<KelUtil::FileStream::Type>(fileStreamType(io.ioMethod())),
              io.ioSize(), io.ioMaxAsync(), headerBytes, [this](const void* head, std::size_t size) {
                  std::array<unsigned char, headerBytes> header{};
                  const std::size_t got = std::min(size, header.size());
                  if (got) std::memcpy(header.data(), head, got);  // an empty file has no head at all
                  fileVersion_ = forceContentVersion(header.data(), got, ArriRaw::getArriRawSDKVersion().version);
                  headerStatus_ = ArriRaw::ArriRawImageDecoder::readHeader(metadata_, header.data(), got);
                  if (headerOnlyFileSize_) return std::uint64_t(size);
                  return std::max<std::uint64_t>(size, ArriRaw::ArriRawImageDecoder::fileExtent(metadata_));
              })
{
    if (fileVersion_ && notice) notice(*fileVersion_, ArriRaw::getArriRawSDKVersion().version);
    if (const auto status = decoder_.setRenderMode(ArriRaw::RENDER_CPU); status.isError()) failRead("", status);
    if (const auto status = decoder_.setNumCpus(threads); status.isError()) failRead("", status);
    if (headerStatus_.isError()) failRead("reading metadata: ", headerStatus_);
    const std::uint64_t held = headerOnlyFileSize_ ? *headerOnlyFileSize_ : stream_.size();
    if (const auto status = ArriRaw::ArriRawImageDecoder::checkImageData(metadata_, held); status.isError())
        failRead("reading metadata: ", status);
}

} // namespace ioari
