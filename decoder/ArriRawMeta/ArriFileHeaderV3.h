#pragma once
// Placeholder until the header record lands.
namespace ArriRawMeta {
struct ArriFileHeaderV3 { unsigned char bytes[4096]; };
}
