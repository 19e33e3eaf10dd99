#include "FrameConverter.h"

#include <filesystem>

#include "ExrFileWriter.h"
#include "FramePixels.h"
#include "ImageFileWriter.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "OutputFormat.h"
#include "PpmFileWriter.h"
#include "ReviewTransform.h"
#include "TemporaryOutput.h"

namespace ari {

void convertFrame(KelFB::FrameBufferIO& reader, const std::string& in, const std::string& out, const OutputOptions& options)
{
    KelFB::FrameBuffer frame;
    reader.readImage(frame, in, {});
    const bool carried = carriesOrientation(options.format);
    const FramePixels pixels = interleavePlanes(frame, !carried);
    TemporaryOutput output(out);
    const bool review = options.review && needsReviewTransform(frame);
    if (options.format == FileFormat::Exr) {
        writeExrFile(frame, pixels, output.path(), options);
    } else if (options.format == FileFormat::Ppm) {
        const std::string& type = options.sampleType.empty() ? defaultSampleType(options.format, pixels.half) : options.sampleType;
        writePpmFile(pixels, review ? reviewRec709(frame, pixels) : std::vector<std::uint16_t>(), type == "uint8" ? 8 : 16,
                     output.path());
    } else {
        writeImageFile(frame, pixels, review ? reviewRec709(frame, pixels) : std::vector<std::uint16_t>(),
                       carried ? tiffOrientation(frame) : 1, output.path(),
                       std::filesystem::path(out).filename().string(), options);
    }
    output.commit();
}

} // namespace ari
