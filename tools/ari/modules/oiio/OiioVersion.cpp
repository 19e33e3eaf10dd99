// ari_oiio.so, the module that holds what needs OpenImageIO, so that only a conversion that
// uses it pays for loading OpenImageIO and its many libraries: --resize (ImageResize.cpp),
// --verify's read-back (OiioReadBack.cpp) and, for `ari --version`, the OpenImageIO it runs with
// (here). Every format is encoded by ari itself.
#include <OpenImageIO/imageio.h>

// The OpenImageIO this module runs with (not the one it was built against).
extern "C" __attribute__((visibility("default"))) int ariOpenImageIOVersion()
{
    return OIIO::openimageio_version();
}
