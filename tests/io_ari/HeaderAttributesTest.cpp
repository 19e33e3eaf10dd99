// The probe and the decode describe a file with the same attributes, in the same order, with the
// same values; only "PixelAspectRatio" sits elsewhere, because the decode sets the ratio on its
// frame before the attributes are added.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArriFixture.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

std::vector<std::string> describe(const KelFB::FrameBuffer& fb)
{
    std::vector<std::string> lines;
    for (const auto& a : fb.attributes()) {
        if (a->name() == "PixelAspectRatio") continue;
        std::string line = a->name() + "=";
        if (auto* s = dynamic_cast<const KelFB::StringAttribute*>(a.get()))
            line += "s:" + s->value();
        else if (auto* i = dynamic_cast<const KelFB::IntAttribute*>(a.get()))
            line += "i:" + std::to_string(i->value());
        else if (auto* f = dynamic_cast<const KelFB::FloatAttribute*>(a.get()))
            line += "f:" + std::to_string(f->value());
        else if (auto* u = dynamic_cast<const KelFB::UInt64Attribute*>(a.get()))
            line += "u:" + std::to_string(u->value());
        else if (auto* m = dynamic_cast<const KelFB::MatrixAttribute*>(a.get()))
            for (float v : m->value().m) line += std::to_string(v) + ",";
        lines.push_back(line);
    }
    return lines;
}

TEST(HeaderAttributes, ProbeAndDecodeAgree)
{
    auto desc = smallFields();
    desc.colorMatrix = std::array<float, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    desc.flip = 3;
    desc.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) {
        h.VFX.Size = 56;
        h.VFX.Latitude = 481234567;
        h.Camera.Master.TimeCode = 0x01020304;
        h.Camera.MagazineSerialNumber[0] = 7;
        h.Camera.MagazineSerialNumber[1] = 0;
        h.ImageContentInformation.CdlSlope[0] = 1.5f;
        std::memcpy(h.Clip.ReelName, "A001\x7f", 5);
    };
    TempFiles files;
    const std::string path = files.write("attrs.ari", desc);
    const auto reader = Plugin::instance().create();

    KelFB::FBInfo info;
    reader->getImageInfo(path, info);
    KelFB::FrameBuffer fb;
    reader->readImage(fb, path, {});

    const auto probed = describe(info.metadata);
    EXPECT_EQ(probed, describe(fb));
    // Header rows, then the nine LogC values and six decoder settings.
    EXPECT_GT(probed.size(), 60u);
    EXPECT_NE(std::find(probed.begin(), probed.end(), "ARRI-Clip/ReelName=s:" + std::string("A001?\0\0\0", 8)),
              probed.end());
    EXPECT_NE(std::find(probed.begin(), probed.end(), "ARRI-Camera/MagazineSerialNumber=u:7"), probed.end());
}

} // namespace
} // namespace ioari::test
