#pragma once
// How many threads the decoder gets for a read through OpenImageIO: the application's own budget,
// OpenImageIO's global "threads" (every hardware thread unless the application or `oiiotool
// --threads` set it), rather than the reader's default share. A count in IOARI_ARGS is an explicit
// reader setting and stays; so does the hint ari:threads, applied after this (ReaderHints).

namespace KelFB {
class FrameBufferIO;
}

namespace arioiio {

void useOpenImageIOThreads(KelFB::FrameBufferIO& reader);

} // namespace arioiio
