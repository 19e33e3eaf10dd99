#pragma once
// How a conversion's jobs get their readers: each a new one, with the command's --set
// assignments applied.
#include <functional>

#include "readerhost/ReaderPlugin.h"

namespace ari {

using ReaderFactory = std::function<readerhost::ReaderPlugin::Reader()>;

} // namespace ari
