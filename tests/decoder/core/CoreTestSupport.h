#pragma once
// Small helpers shared by the front-end tests: little files written by the real writer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

namespace coretest {

// A small valid file: 64 x 32, 12-bit packed, flat grey.
inline ArriRaw::ArriFileFields smallFields(int width = 64, int height = 32) {
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = width;
    fileFields.height = height;
    return fileFields;
}

inline std::vector<std::uint8_t> smallFile(const ArriRaw::ArriFileFields& fileFields = smallFields()) {
    return ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Flat);
}

template <class T>
void poke(std::vector<std::uint8_t>& file, std::size_t offset, T value) {
    std::memcpy(file.data() + offset, &value, sizeof value);
}

inline std::uint32_t peekU32(const std::vector<std::uint8_t>& file, std::size_t offset) {
    return std::uint32_t(file[offset]) | std::uint32_t(file[offset + 1]) << 8 | std::uint32_t(file[offset + 2]) << 16 |
           std::uint32_t(file[offset + 3]) << 24;
}

// Parses the bytes from a heap block of exactly their size, so that the sanitizer sees any read
// past the end; returns the error message ("" on success).
inline std::string readError(const std::vector<std::uint8_t>& file, ArriRaw::RawImageMetadata& metadata) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[file.size() ? file.size() : 1]);
    if (!file.empty()) std::memcpy(exact.get(), file.data(), file.size());
    ArriRaw::ArriRawImageDecoder decoder;
    return decoder.read(metadata, exact.get(), file.size()).message();
}

inline ArriRaw::ArriRawDecoderSettings settingsFor(const std::vector<std::uint8_t>& file) {
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::ArriRawDecoderSettings settings;
    if (decoder.read(metadata, file.data(), file.size()).isError()) return settings;
    (void)settings.setFromFileHeader(metadata);
    return settings;
}

} // namespace coretest
