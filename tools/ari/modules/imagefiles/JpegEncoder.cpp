#include "formats/ImageFileEntry.h"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>

namespace ari {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void returnToEncoder(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->base.format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

extern "C" void discardWarning(j_common_ptr, int) {}

// Output into a vector of the caller's. libjpeg's own memory destination loses track of its
// buffer when an error ends the encoding after the buffer grew, so it is not used.
struct VectorDestination {
    jpeg_destination_mgr base;  // first, as above
    std::vector<unsigned char>* bytes;
};

bool grow(VectorDestination& destination, std::size_t size) noexcept
{
    try {
        destination.bytes->resize(size);
    } catch (...) {
        return false;
    }
    return true;
}

extern "C" void startDestination(j_compress_ptr info)
{
    auto& destination = *reinterpret_cast<VectorDestination*>(info->dest);
    if (!grow(destination, 1 << 16)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    destination.base.next_output_byte = destination.bytes->data();
    destination.base.free_in_buffer = destination.bytes->size();
}

// Called when the whole buffer is full.
extern "C" boolean growDestination(j_compress_ptr info)
{
    auto& destination = *reinterpret_cast<VectorDestination*>(info->dest);
    const std::size_t used = destination.bytes->size();
    if (!grow(destination, used * 2)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    destination.base.next_output_byte = destination.bytes->data() + used;
    destination.base.free_in_buffer = destination.bytes->size() - used;
    return TRUE;
}

extern "C" void finishDestination(j_compress_ptr info)
{
    auto& destination = *reinterpret_cast<VectorDestination*>(info->dest);
    destination.bytes->resize(destination.bytes->size() - destination.base.free_in_buffer);
}

// The body runs between setjmp and any longjmp: it owns nothing with a destructor, so a jump out
// of libjpeg skips no C++ clean-up. libjpeg's memory stays with `info`, the output with the caller.
bool compress(jpeg_compress_struct& info, const std::uint8_t* rgb, int width, int height, int quality,
              const JpegMarkers& markers, VectorDestination& destination)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info.err);
    if (setjmp(errors->escape)) return false;
    jpeg_create_compress(&info);
    destination.base.init_destination = startDestination;
    destination.base.empty_output_buffer = growDestination;
    destination.base.term_destination = finishDestination;
    info.dest = &destination.base;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The pixel aspect ratio as JFIF's density without a unit, as readers take it.
    if (markers.pixelAspectRatio > 0 && markers.pixelAspectRatio != 1.0f) {
        info.density_unit = 0;
        info.X_density = static_cast<UINT16>(markers.pixelAspectRatio * 1000.0f + 0.5f);
        info.Y_density = 1000;
    }
    jpeg_start_compress(&info, TRUE);
    if (!markers.exif.empty() && markers.exif.size() <= 65533)
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(markers.exif.data()),
                          static_cast<unsigned>(markers.exif.size()));
    // After the Exif block: OpenImageIO reads the markers in order, and the XMP's colour space
    // replaces the sRGB it assumes of any JPEG.
    if (!markers.xmp.empty() && markers.xmp.size() <= 65533)
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(markers.xmp.data()),
                          static_cast<unsigned>(markers.xmp.size()));
    if (!markers.comment.empty() && markers.comment.size() <= 65533)
        jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(markers.comment.data()),
                          static_cast<unsigned>(markers.comment.size()));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + rowBytes * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

std::vector<unsigned char> encodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, const JpegMarkers& markers)
{
    jpeg_compress_struct info {};
    ErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = returnToEncoder;
    errors.base.emit_message = discardWarning;
    std::vector<unsigned char> bytes;
    VectorDestination destination {};
    destination.bytes = &bytes;
    const bool done = compress(info, rgb, width, height, quality, markers, destination);
    jpeg_destroy_compress(&info);
    if (!done) throw std::runtime_error(std::string("JPEG: ") + errors.message);
    return bytes;
}

} // namespace ari
