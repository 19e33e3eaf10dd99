/*
 * Reads an OpenEXR file's data window into a float RGB image whose pixel (0, 0) is the window's
 * corner. Pixels pass through a half-float RGBA array, and alpha is dropped.
 */
#include "formats/ImageFileEntry.h"

#include <stdexcept>
#include <vector>

#include <ImathBox.h>
#include <ImfArray.h>
#include <ImfRgbaFile.h>

namespace ari {

ArriRaw::LinearRgbImage readLinearImage(const std::string& path)
{
    try {
        Imf::RgbaInputFile file(path.c_str());
        const Imath::Box2i window = file.dataWindow();
        // Both ends of the window belong to it: 0 to 1919 is 1920 pixels.
        const long width = long(window.max.x) - window.min.x + 1;
        const long height = long(window.max.y) - window.min.y + 1;
        // Also bounds the allocations below: width * height is at most 2^30.
        if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
            throw std::runtime_error("image size " + std::to_string(width) + "x" + std::to_string(height) +
                                     " is outside 1..32768");
        Imf::Array2D<Imf::Rgba> pixels(height, width);
        // OpenEXR finds pixel (x, y) at base + x + y * width, in window coordinates. For a window
        // starting at (10, 20) with width 100, the base moves back 2010 pixels, so that its first
        // pixel lands on pixels[0][0].
        file.setFrameBuffer(&pixels[0][0] - window.min.x - window.min.y * width, 1, static_cast<std::size_t>(width));
        file.readPixels(window.min.y, window.max.y);

        ArriRaw::LinearRgbImage image;
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        image.rgb.resize(static_cast<std::size_t>(width * height) * 3);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Imf::Rgba& p = pixels[y][x];
                float* out = image.pixel(x, y);
                out[0] = p.r, out[1] = p.g, out[2] = p.b;
            }
        return image;
    } catch (const std::exception& error) {
        // The size error above passes through here too, so each message starts with the path.
        throw std::runtime_error(path + ": cannot read the image: " + error.what());
    }
}

} // namespace ari
