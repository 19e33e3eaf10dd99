#pragma once
// The reader's settings onto the decoder's: what every probe and the decoder path of a decode
// do between parsing the header and knowing the size of the image the decoder will render.
#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "IOari.h"
#include "KelFB/FrameBuffer.h"

namespace ioari {

// Reader down-scale modes above this mean "choose from the file's active width": the native
// mode the decoder's settings take from the header.
constexpr int lastPassedDownscaleMode = 138;

// The I/O method as KelUtil::FileStream counts it: 0 and 1 both buffered, then one less.
int fileStreamType(int ioMethod);

struct FinalImage {
    int width = 0;
    int height = 0;
    float pixelAspectRatio = 1.0f;
};

// Applies the reader's settings to `settings` (already filled from the header), sets the decoder
// up with them and asks for the final size. The anamorphic rule decides the pixel aspect ratio:
// the file's factor when the reader's is 0.0 (the decoder then renders 1.0), else 1.0. When
// `frame` is given it gets that ratio at once. The decoder's answers to the individual settings
// are not examined; settings it cannot render (its set-up refuses them) fail the read with its
// message, as the render itself would, and so does a final size that is not positive.
FinalImage setUpDecoder(ArriRaw::ArriRawImageDecoder& decoder, ArriRaw::ArriRawDecoderSettings& settings,
                        const ArriRawMeta::ArriFileHeaderV3& header, const KelFB::IOari::Settings& reader,
                        KelFB::FrameBuffer* frame);

} // namespace ioari
