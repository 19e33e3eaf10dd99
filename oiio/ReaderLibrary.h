#pragma once
// io_ari.so, the one ARRIRAW reader of this system, loaded through readerhost's ReaderPlugin once
// per process. It stays loaded: readers may be destroyed at any time before the process ends.
#include <string>

#include "readerhost/ReaderPlugin.h"

namespace arioiio {

using Reader = readerhost::ReaderPlugin::Reader;

// $IOARI_PLUGIN when set and not empty, else io_ari.so in the folder of this plug-in.
std::string readerLibraryPath();

// A new reader (IOARI_ARGS applies, as in every host). Throws readerhost::PluginError (a
// std::runtime_error) naming the library and the loader's message when io_ari.so cannot be loaded
// or lacks its entry points; whatever `create` throws passes through.
Reader createReader();

} // namespace arioiio
