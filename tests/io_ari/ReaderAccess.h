#pragma once
// The settings record of a reader made by the plug-in. The plug-in hides every symbol but create
// and destroy, so the test reads the record through its own copy of the reader's code (linked
// from io_ari_core), which has the very same class layout.
#include "IOari.h"

namespace ioari::test {

inline KelFB::IOari& asReader(KelFB::FrameBufferIO& reader) { return static_cast<KelFB::IOari&>(reader); }

} // namespace ioari::test
