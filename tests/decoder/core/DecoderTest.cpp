// The decoder object: threads and render mode, caller-owned planes, and the checks a render
// request passes before the renderer runs.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace {

using namespace ArriRaw;

TEST(Decoder, CpuCountAndRenderMode) {
    ArriRawImageDecoder d;
    EXPECT_EQ(d.getNumCpus(), 0);
    EXPECT_FALSE(d.setNumCpus(3).isError());
    EXPECT_EQ(d.getNumCpus(), 3);
    EXPECT_FALSE(d.setNumCpus(-5).isError());
    EXPECT_EQ(d.getNumCpus(), 0) << "<= 0 means every hardware thread";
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
    };
    ASSERT_FALSE(image.map(r.data(), g.data(), b.data(), 16, 8, 8, 0).isError());
    for (const Case& c : cases) {
        EXPECT_STREQ(image.map(c.pr, c.pg, c.pb, c.stride, c.w, c.h, c.flags).message(), c.message);
        EXPECT_FALSE(image.isMapped()) << "a refused map leaves nothing mapped";
        ASSERT_FALSE(image.map(r.data(), g.data(), b.data(), 16, 8, 8, 0).isError());
    }
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.strideBytes(), 16u);
    RgbImageDataTpl<half> halves;
    std::vector<half> hr(64), hg(64), hb(64);
    EXPECT_FALSE(halves.map(hr.data(), hg.data(), hb.data(), 32, 8, 4, 0).isError());
    EXPECT_STREQ(halves.map(hr.data(), hg.data(), hb.data(), 15, 8, 4, 0).message(),
                 "stride 15 bytes is shorter than a row of 8 samples (16 bytes)");
}

class DecoderRenderRequest : public testing::Test {
protected:
    void SetUp() override {
        file = coretest::smallFile(coretest::smallSpec(64, 32));
        ASSERT_EQ(coretest::readError(file, metadata), "");
        ASSERT_FALSE(settings.setFromFileHeader(metadata).isError());
    }
    ErrorValue render(int w, int h) {
        planes.assign(3, std::vector<unsigned short>(std::size_t(w) * h, 0xDEAD));
        image = RgbImageDataTpl<unsigned short>();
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
    ASSERT_FALSE(image.map(p.data(), p.data() + 2048, p.data() + 4096, 128, 64, 32, 0).isError());
    EXPECT_STREQ(decoder.read(image, file.data(), file.size() - 1).message(),
                 "image data needs 3072 bytes at offset 4096, the file has 7167");
    const auto other = coretest::smallFile(coretest::smallSpec(32, 64));
    EXPECT_STREQ(decoder.read(image, other.data(), other.size()).message(),
                 "file (32 x 64, active 32 x 64 at 0,0) is not the one the decoder was set up for "
                 "(64 x 32, active 64 x 32 at 0,0)");
}

// Needs the real renderer: every sample of the final size is written, both sample types.
TEST_F(DecoderRenderRequest, RendersTheFinalSize) {
    ASSERT_FALSE(settings.setAnamorphFactor(1.5).isError());
    ASSERT_FALSE(decoder.setup(settings).isError());
    int w = 0, h = 0;
    ASSERT_FALSE(decoder.getFinalDimensions(64, 32, w, h).isError());
    ASSERT_EQ(w, 96);
    const ErrorValue e = render(w, h);
    ASSERT_FALSE(e.isError()) << e.message();
    for (const auto& plane : planes)
        for (unsigned short v : plane) ASSERT_NE(v, 0xDEAD);
    RgbImageDataTpl<half> halves;
    std::vector<half> hp(std::size_t(w) * h * 3, half(-1.0f));
    ASSERT_FALSE(halves.map(hp.data(), hp.data() + w * h, hp.data() + 2 * w * h, std::size_t(w) * 2, w, h, 0).isError());
    ASSERT_FALSE(decoder.read(halves, file.data(), file.size()).isError());
}

} // namespace
