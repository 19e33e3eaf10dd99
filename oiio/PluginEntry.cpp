// The four symbols by which OpenImageIO 2.4 finds and makes the ARRIRAW input.
#include <OpenImageIO/imageio.h>

#include "AriInput.h"

OIIO_PLUGIN_EXPORTS_BEGIN

OIIO_EXPORT int ari_imageio_version = OIIO_PLUGIN_VERSION;

OIIO_EXPORT const char* ari_imageio_library_version() { return "io_ari (open ARRIRAW reader)"; }

// OpenImageIO calls this without a try block; a failed allocation must not escape.
OIIO_EXPORT OIIO::ImageInput* ari_input_imageio_create()
{
    try {
        return new arioiio::AriInput;
    } catch (...) {
        return nullptr;
    }
}

OIIO_EXPORT const char* ari_input_extensions[] = {"ari", nullptr};

OIIO_PLUGIN_EXPORTS_END
