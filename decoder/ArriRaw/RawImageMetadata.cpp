/*
 * Starts a metadata object with a zeroed header, marked not valid.
 */
#include "ArriRaw/RawImageMetadata.h"

namespace ArriRaw {

RawImageMetadata::RawImageMetadata() noexcept : header_{} {}

} // namespace ArriRaw
