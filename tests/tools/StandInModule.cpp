// A stand-in for any of ari's modules (ModuleInterfaceTest): it exports every module's entry
// points, each of which does nothing and reports success, so that an ari that called it would
// go on as though the work were done. Built without an interface version, as a module older than
// the versions is, and with STANDIN_INTERFACE_VERSION, a version no ari has.
#include <cstddef>

#define STANDIN_ENTRY extern "C" __attribute__((visibility("default")))

#ifdef STANDIN_INTERFACE_VERSION
STANDIN_ENTRY int ariModuleInterface() { return STANDIN_INTERFACE_VERSION; }
#endif

// ari_oiio.so
STANDIN_ENTRY int ariOpenImageIOVersion() { return 0; }
STANDIN_ENTRY int ariResizeImage(void*, void*, int, int, int, char*, std::size_t) { return 0; }
STANDIN_ENTRY int ariReadBackImage(const char*, char*, std::size_t) { return 0; }
// ari_ocio.so
STANDIN_ENTRY int ariRenderOcioView(const void*, char*, std::size_t) { return 0; }
// ari_ffmpeg.so
STANDIN_ENTRY int ariMovieOpen(const void*, int, void** writer, char*, std::size_t)
{
    *writer = nullptr;
    return 0;
}
STANDIN_ENTRY int ariMovieWrite(void*, const void*, std::size_t, char*, std::size_t) { return 0; }
STANDIN_ENTRY int ariMovieFinish(void*, char*, std::size_t) { return 0; }
STANDIN_ENTRY void ariMovieClose(void*) {}
