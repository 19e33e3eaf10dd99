// The decoder object: threads and render mode, caller-owned planes, and the checks a render
// request passes before the renderer runs.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace {

using namespace ArriRaw;

// Drives the decoder from thread count and render mode through mapping caller-owned planes to
// finished frames. The fixture makes one 64 x 32 file with its parsed metadata and settings but
// leaves the decoder without setup, so a test decides when that happens. A successful render needs
// setup, planes mapped at the final dimensions, and a file matching the geometry given at setup;
// the refusal tests break these one at a time. Results are judged by messages, by sentinel values
// left in the buffers, or by comparing two decodes bit for bit.
TEST(Decoder, CpuCountAndRenderMode) {
    ArriRawImageDecoder d;
    EXPECT_EQ(d.getNumCpus(), 0);
    EXPECT_FALSE(d.setNumCpus(3).isError());
    EXPECT_EQ(d.getNumCpus(), 3);
    EXPECT_FALSE(d.setNumCpus(-5).isError());
    EXPECT_EQ(d.getNumCpus(), 0) << "<= 0 means every hardware thread";
    // A count above the limit is accepted and lowered to 1024 rather than refused.
    EXPECT_FALSE(d.setNumCpus(1 << 30).isError());
    EXPECT_EQ(d.getNumCpus(), 1024);
    EXPECT_FALSE(d.setRenderMode(RENDER_CPU).isError());
    EXPECT_STREQ(d.setRenderMode(RenderMode(1)).message(), "render mode 1 is not 0 (CPU)");
}

TEST(DecoderImagePlanes, MapRefusesWhatCannotBeWrittenSafely) {
    std::vector<unsigned short> r(64), g(64), b(64);
    RgbImageDataTpl<unsigned short> image;
    struct Case {
        unsigned short *pr, *pg, *pb;
        unsigned long stride;
        int w, h, flags;
        const char* message;
        // Rows that omit it get separate planes; the interleaved rows set it last.
        int step = 1;
    } cases[] = {
        {r.data(), g.data(), b.data(), 16, 8, 8, 1, "map flags 1 are not 0"},
        {nullptr, g.data(), b.data(), 16, 8, 8, 0, "map needs three planes, got a null plane"},
        {r.data(), r.data(), b.data(), 16, 8, 8, 0, "map needs three distinct planes"},
        {r.data(), g.data(), b.data(), 16, 0, 8, 0, "map size 0 x 8 is not positive"},
        {r.data(), g.data(), b.data(), 16, 8, -1, 0, "map size 8 x -1 is not positive"},
        {r.data(), g.data(), b.data(), 14, 8, 8, 0, "stride 14 bytes is shorter than a row of 8 samples (16 bytes)"},
        {r.data(), g.data(), b.data(), 17, 8, 8, 0, "stride 17 bytes is not a multiple of the sample size 2"},
        {reinterpret_cast<unsigned short*>(reinterpret_cast<char*>(r.data()) + 1), g.data(), b.data(), 16, 4, 4, 0,
         "plane address is not aligned to 2 bytes"},
        {r.data(), r.data() + 1, r.data() + 2, 48, 8, 2, 0, "pixel step 0 is below 1", 0},
        {r.data(), r.data() + 1, r.data() + 2, 48, 8, 2, 0, "pixel step -3 is below 1", -3},
        // 8 pixels 3 samples apart span 22 samples.
        {r.data(), r.data() + 1, r.data() + 2, 42, 8, 2, 0, "stride 42 bytes is shorter than a row of 22 samples (44 bytes)", 3},
    };
    // A good mapping has to exist before the first case, otherwise the isMapped check could not
    // tell a dropped mapping from one that never existed.
    ASSERT_FALSE(image.map(r.data(), g.data(), b.data(), 16, 8, 8, 0).isError());
    for (const Case& c : cases) {
        EXPECT_STREQ(image.map(c.pr, c.pg, c.pb, c.stride, c.w, c.h, c.flags, c.step).message(), c.message);
        EXPECT_FALSE(image.isMapped()) << "a refused map leaves nothing mapped";
        // Restores the mapping for the next case; the one made after the last case is what the
        // checks below the loop read.
        ASSERT_FALSE(image.map(r.data(), g.data(), b.data(), 16, 8, 8, 0).isError());
    }
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.strideBytes(), 16u);
    EXPECT_EQ(image.pixelStep(), 1) << "the default: separate planes";
    // Eight pixels 3 samples apart reach (8 - 1) x 3 + 1 = 22 samples, so 44 bytes is the shortest
    // stride accepted.
    ASSERT_FALSE(image.map(r.data(), r.data() + 1, r.data() + 2, 44, 8, 2, 0, 3).isError());
    EXPECT_EQ(image.pixelStep(), 3);
    RgbImageDataTpl<half> halves;
    std::vector<half> hr(64), hg(64), hb(64);
    EXPECT_FALSE(halves.map(hr.data(), hg.data(), hb.data(), 32, 8, 4, 0).isError());
    EXPECT_STREQ(halves.map(hr.data(), hg.data(), hb.data(), 15, 8, 4, 0).message(),
                 "stride 15 bytes is shorter than a row of 8 samples (16 bytes)");
}

// GoogleTest builds a new fixture for each test, so a decoder setup, changed settings or a mapping
// from one test cannot reach another.
class DecoderRenderRequest : public testing::Test {
protected:
    void SetUp() override {
        file = coretest::smallFile(coretest::smallFields(64, 32));
        ASSERT_EQ(coretest::readError(file, metadata), "");
        ASSERT_FALSE(settings.setFromFileHeader(metadata).isError());
    }
    // Maps three new planes of w x h samples and decodes the whole file into them, returning the
    // first error from either step. The planes are prefilled with 0xDEAD, so a caller can tell
    // afterwards whether samples were written.
    ErrorValue render(int w, int h) {
        planes.assign(3, std::vector<unsigned short>(std::size_t(w) * h, 0xDEAD));
        // Assigning planes replaces the buffers an earlier mapping pointed to, so the old mapping
        // is dropped before new addresses are mapped.
        image = RgbImageDataTpl<unsigned short>();
        // The stride is in bytes, two per sample, so a width of 64 gives 128.
        if (auto e = image.map(planes[0].data(), planes[1].data(), planes[2].data(), std::size_t(w) * 2, w, h, 0)) return e;
        return decoder.read(image, file.data(), file.size());
    }
    std::vector<std::uint8_t> file;
    RawImageMetadata metadata;
    ArriRawDecoderSettings settings;
    ArriRawImageDecoder decoder;
    RgbImageDataTpl<unsigned short> image;
    std::vector<std::vector<unsigned short>> planes;
};

TEST_F(DecoderRenderRequest, IsRefusedBeforeSetup) { EXPECT_STREQ(render(64, 32).message(), "decoder is not set up"); }

TEST_F(DecoderRenderRequest, IsRefusedForPlanesOfAnotherSize) {
    ASSERT_FALSE(decoder.setup(settings).isError());
    EXPECT_STREQ(render(62, 32).message(), "mapped planes are 62 x 32, the final dimensions are 64 x 32");
    EXPECT_STREQ(render(64, 34).message(), "mapped planes are 64 x 34, the final dimensions are 64 x 32");
    EXPECT_EQ(planes[0][0], 0xDEAD) << "nothing is written";
    RgbImageDataTpl<unsigned short> unmapped;
    EXPECT_STREQ(decoder.read(unmapped, file.data(), file.size()).message(), "no image planes are mapped");
}

TEST_F(DecoderRenderRequest, RevalidatesTheFileAndRefusesAnotherOne) {
    ASSERT_FALSE(decoder.setup(settings).isError());
    std::vector<unsigned short> p(64 * 32 * 3);
    // One buffer of 6144 samples serves as three planes of 64 x 32 = 2048 samples each, starting
    // at 0, 2048 and 4096.
    ASSERT_FALSE(image.map(p.data(), p.data() + 2048, p.data() + 4096, 128, 64, 32, 0).isError());
    EXPECT_STREQ(decoder.read(image, file.data(), file.size() - 1).message(),
                 "image data needs 3072 bytes at offset 4096, the file has 7167");
    // Swapped sides give the same 2048 pixels and the same byte count, so only comparing the
    // geometry with the setup can refuse this file.
    const auto other = coretest::smallFile(coretest::smallFields(32, 64));
    EXPECT_STREQ(decoder.read(image, other.data(), other.size()).message(),
                 "file (32 x 64, active 32 x 64 at 0,0) is not the one the decoder was set up for "
                 "(64 x 32, active 64 x 32 at 0,0)");
}

// The read that takes the header already validated: what the whole-file read renders, to the bit,
// with the header taken from the metadata (the bytes' own header is not looked at again), and the
// same refusals of a file the bytes cannot hold or the decoder was not set up for.
TEST_F(DecoderRenderRequest, FromValidatedMetadataRendersTheSameFrame) {
    std::vector<unsigned short> p(64 * 32 * 3);
    ASSERT_FALSE(image.map(p.data(), p.data() + 2048, p.data() + 4096, 128, 64, 32, 0).isError());
    // The metadata is valid here, so the missing setup is the reason to refuse; the next refusal
    // has setup done and an empty record instead.
    EXPECT_STREQ(decoder.read(image, metadata, file.data(), file.size()).message(), "decoder is not set up");
    ASSERT_FALSE(decoder.setup(settings).isError());
    EXPECT_STREQ(decoder.read(image, RawImageMetadata(), file.data(), file.size()).message(),
                 "rendering needs a header that was read successfully");
    ASSERT_FALSE(render(64, 32).isError());
    const auto whole = planes;

    auto unchecked = file;
    std::fill(unchecked.begin(), unchecked.begin() + 4096, std::uint8_t{0});  // only the pixels are read
    // Without this reset the planes would still hold the first render, and the comparison would
    // pass even if the second read wrote nothing.
    for (auto& plane : planes) std::fill(plane.begin(), plane.end(), 0xDEAD);
    ASSERT_FALSE(image.map(planes[0].data(), planes[1].data(), planes[2].data(), 128, 64, 32, 0).isError());
    const ErrorValue e = decoder.read(image, metadata, unchecked.data(), unchecked.size());
    ASSERT_FALSE(e.isError()) << e.message();
    EXPECT_EQ(planes, whole);

    // Passing metadata skips the header but not the size check: 4096 + 3072 = 7168 bytes are
    // needed, one more than given.
    EXPECT_STREQ(decoder.read(image, metadata, file.data(), file.size() - 1).message(),
                 "image data needs 3072 bytes at offset 4096, the file has 7167");
    RawImageMetadata other;
    const auto otherFile = coretest::smallFile(coretest::smallFields(32, 64));
    ASSERT_EQ(coretest::readError(otherFile, other), "");
    EXPECT_STREQ(decoder.read(image, other, otherFile.data(), otherFile.size()).message(),
                 "file (32 x 64, active 32 x 64 at 0,0) is not the one the decoder was set up for "
                 "(64 x 32, active 64 x 32 at 0,0)");
    RgbImageDataTpl<half> halves;
    std::vector<half> hp(64 * 32 * 3);
    ASSERT_FALSE(halves.map(hp.data(), hp.data() + 2048, hp.data() + 4096, 128, 64, 32, 0).isError());
    EXPECT_FALSE(decoder.read(halves, metadata, file.data(), file.size()).isError());
}

// Needs the real renderer: every sample of the final size is written, both sample types.
TEST_F(DecoderRenderRequest, RendersTheFinalSize) {
    // Widens the final frame from 64 to 64 x 1.5 = 96, so the planes must be sized from
    // getFinalDimensions and not from the file.
    ASSERT_FALSE(settings.setAnamorphFactor(1.5).isError());
    ASSERT_FALSE(decoder.setup(settings).isError());
    int w = 0, h = 0;
    ASSERT_FALSE(decoder.getFinalDimensions(64, 32, w, h).isError());
    ASSERT_EQ(w, 96);
    const ErrorValue e = render(w, h);
    ASSERT_FALSE(e.isError()) << e.message();
    // The planes were filled with 0xDEAD before decoding, so a sample still holding it was
    // skipped.
    for (const auto& plane : planes)
        for (unsigned short v : plane) ASSERT_NE(v, 0xDEAD);
    RgbImageDataTpl<half> halves;
    std::vector<half> hp(std::size_t(w) * h * 3, half(-1.0f));
    ASSERT_FALSE(halves.map(hp.data(), hp.data() + w * h, hp.data() + 2 * w * h, std::size_t(w) * 2, w, h, 0).isError());
    ASSERT_FALSE(decoder.read(halves, file.data(), file.size()).isError());
}

// Interleaved RGB (pixel step 3, rows padded) holds what separate planes hold, bit for bit, for
// every tier, colour spaces of each transfer, resampled and proxy frames, clipped highlights, on a
// frame of several tiles across.
template <class T>
std::vector<T> decodeWithStep(const std::vector<std::uint8_t>& file, const ArriRawDecoderSettings& settings, int step) {
    ArriRawImageDecoder decoder;
    EXPECT_FALSE(decoder.setup(settings).isError());
    int w = 0, h = 0;
    EXPECT_FALSE(decoder.getFinalDimensions(640, 96, w, h).isError());
    // Five spare samples end each row. At 640 pixels, step 3 gives 640 x 3 + 5 = 1925 samples a
    // row and step 1 gives 645.
    const std::size_t pad = 5, strideSamples = std::size_t(w) * step + pad, planeSize = strideSamples * h;
    const T sentinel = T(7);
    // Separate planes lie one after another and need three times planeSize; interleaved planes
    // share one block, with green and blue starting one and two samples after red.
    std::vector<T> buffer(step == 1 ? 3 * planeSize : planeSize, sentinel);
    T* const r = buffer.data();
    T* const g = step == 1 ? r + planeSize : r + 1;
    T* const b = step == 1 ? r + 2 * planeSize : r + 2;
    RgbImageDataTpl<T> image;
    EXPECT_FALSE(image.map(r, g, b, strideSamples * sizeof(T), w, h, 0, step).isError());
    const ErrorValue e = decoder.read(image, file.data(), file.size());
    EXPECT_FALSE(e.isError()) << e.message();
    std::vector<T> planar;
    for (T* p : {r, g, b})
        for (int y = 0; y < h; ++y) {
            // Collects the red samples, then green, then blue, without padding, so both layouts
            // return the same order and can be compared directly.
            for (int x = 0; x < w; ++x) planar.push_back(p[std::size_t(y) * strideSamples + std::size_t(x) * step]);
            for (std::size_t x = std::size_t(w) * step; x < strideSamples; ++x)
                EXPECT_EQ(r[std::size_t(y) * strideSamples + x], sentinel) << "row padding is left alone";
        }
    return planar;
}

TEST(DecoderImagePlanes, InterleavedPlanesHoldThePlanarDecodeBitForBit) {
    struct Case {
        Scene scene;
        DeBayeringMode tier;
        ColorSpace space;
        double anamorph;
        int proxy;  // 0 none, else the proxy factor
    } cases[] = {
        {Scene::ColorChart, ADA_1_HW, Video_ITU709, 1, 0},        {Scene::ColorChart, ADA_2_SW, LogC_Film, 1, 0},
        {Scene::ZonePlate, ADA_3_HW, LogC_CameraNative, 1, 0},    {Scene::ZonePlate, ADA_3_SW, Video_DCI_D65, 1, 0},
        {Scene::Highlights, ADA_5_HW, SceneLinear_Aces, 1, 0},    {Scene::Highlights, ADA_5_SW, LogC_WideGamut, 1, 0},
        {Scene::ColorChart, ADA_5_SW, Video_ITU2020, 1.5, 0},     {Scene::ColorChart, ADA_5_SW, LogC_WideGamut, 1, 2},
        {Scene::Highlights, ADA_5_SW, SceneLinear_WideGamut, 2, 3},
    };
    for (const Case& c : cases) {
        // The helper's checks fail on lines shared by all the cases, so the trace says which case
        // was running.
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << ", colour space " << c.space << ", anamorph "
                                        << c.anamorph << ", proxy " << c.proxy);
        const auto file = makeArriFile(coretest::smallFields(640, 96), c.scene);
        ArriRawDecoderSettings settings = coretest::settingsFor(file);
        ASSERT_FALSE(settings.setDeBayeringMode(c.tier).isError());
        ASSERT_FALSE(settings.setColorSpace(c.space).isError());
        ASSERT_FALSE(settings.setAnamorphFactor(c.anamorph).isError());
        if (c.proxy) {
            ASSERT_FALSE(settings.setProxyFactor(c.proxy).isError());
            settings.setProxyMode(true);
        }
        EXPECT_EQ(decodeWithStep<unsigned short>(file, settings, 3), decodeWithStep<unsigned short>(file, settings, 1));
        // Half samples are compared as bytes, because comparing them as numbers would take +0 and
        // -0 as equal and a NaN as different from itself.
        const auto interleaved = decodeWithStep<half>(file, settings, 3), planar = decodeWithStep<half>(file, settings, 1);
        // memcmp reads planar's length from both buffers, so unequal sizes must stop the test
        // first.
        ASSERT_EQ(interleaved.size(), planar.size());
        EXPECT_EQ(std::memcmp(interleaved.data(), planar.data(), planar.size() * sizeof(half)), 0);
    }
}

} // namespace
