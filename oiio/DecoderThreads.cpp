#include "DecoderThreads.h"

#include <cstdlib>

#include <OpenImageIO/imageio.h>

#include "KelFB/FrameBufferIO.h"
#include "readerhost/ReaderArguments.h"

namespace arioiio {

void useOpenImageIOThreads(KelFB::FrameBufferIO& reader)
{
    const char* args = std::getenv("IOARI_ARGS");
    if (args && readerhost::holdsReaderThreads(args)) return;
    int threads = 0;
    OIIO::getattribute("threads", threads);
    // OpenImageIO's 0 and the reader's 0 both mean every hardware thread.
    reader.setIntAttribute("threads", threads > 0 ? threads : 0);
}

} // namespace arioiio
