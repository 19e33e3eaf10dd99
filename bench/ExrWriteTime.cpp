// OpenEXR's own time to write a frame, for the whole-process table (speed-table.sh): reads the
// half RGB pixels of IN.exr, then writes them to OUT.exr with zip compression on THREADS threads
// of OpenEXR's pool, RUNS times, and prints the best and the median wall time in milliseconds.
//
//   exr_write_time IN.exr OUT.exr THREADS RUNS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include <Imath/ImathBox.h>
#include <OpenEXR/ImfArray.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfThreading.h>

namespace {

struct Image {
    int width = 0, height = 0;
    Imf::Array2D<Imf::Rgba> pixels;
};

void readImage(const char* path, Image& image)
{
    Imf::RgbaInputFile file(path);
    const Imath::Box2i window = file.dataWindow();
    image.width = window.max.x - window.min.x + 1;
    image.height = window.max.y - window.min.y + 1;
    image.pixels.resizeErase(image.height, image.width);
    file.setFrameBuffer(&image.pixels[0][0] - window.min.x - window.min.y * image.width, 1, image.width);
    file.readPixels(window.min.y, window.max.y);
}

double writeSeconds(const char* path, const Image& image)
{
    const auto start = std::chrono::steady_clock::now();
    Imf::RgbaOutputFile file(path, image.width, image.height, Imf::WRITE_RGB, 1, Imath::V2f(0, 0), 1, Imf::INCREASING_Y,
                             Imf::ZIP_COMPRESSION, Imf::globalThreadCount());
    file.setFrameBuffer(&image.pixels[0][0], 1, static_cast<std::size_t>(image.width));
    file.writePixels(image.height);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: exr_write_time IN.exr OUT.exr THREADS RUNS\n");
        return 2;
    }
    try {
        Imf::setGlobalThreadCount(std::atoi(argv[3]));
        Image image;
        readImage(argv[1], image);
        std::vector<double> seconds;
        for (int run = 0; run < std::max(1, std::atoi(argv[4])); ++run) seconds.push_back(writeSeconds(argv[2], image));
        std::sort(seconds.begin(), seconds.end());
        std::printf("%dx%d best %.1f ms median %.1f ms\n", image.width, image.height, seconds.front() * 1000,
                    seconds[seconds.size() / 2] * 1000);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "exr_write_time: %s\n", error.what());
        return 1;
    }
    return 0;
}
