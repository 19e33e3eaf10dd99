// A host that unloads the plug-in after a decode on several threads: the decoder's worker threads
// outlive the decode, so the plug-in must stay mapped (it is linked -z nodelete) or the process
// crashes once the code under those threads is gone. This program does not link the decoder
// itself, so io_ari.so is the only thing that keeps it loaded.
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "CapturedChild.h"
#include "HostileCases.h"
#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

TEST(UnloadAfterDecode, AThreadedDecodeThenDlcloseLeavesTheHostRunning)
{
    if (dlopen(IOARI_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << "the plug-in is already loaded in this process; run this test on its own";
    TempFiles files;
    const std::string path = files.write("unload.ari", smallFields(1024, 512), ArriRaw::Scene::Gradient);
    const auto child = testsupport::runCaptured([&] {
        setenv("IOARI_ARGS", "--threads=8", 1);
        for (int round = 0; round < 5; ++round) {
            void* handle = dlopen(IOARI_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
            if (!handle) return 10;
            const auto create = reinterpret_cast<KelFB::FrameBufferIO* (*)()>(dlsym(handle, "create"));
            const auto destroy = reinterpret_cast<void (*)(KelFB::FrameBufferIO*)>(dlsym(handle, "destroy"));
            if (!create || !destroy) return 11;
            KelFB::FrameBufferIO* reader = create();
            reader->setStringAttribute("debayer", "ADA_5_SW");
            {
                KelFB::FrameBuffer fb;
                reader->readImage(fb, path, {});
                if (fb.width() != 1024) return 12;
            }
            destroy(reader);
            dlclose(handle);
            // Give the worker threads time to run into whatever was unmapped.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    });
    EXPECT_EQ(child.exitCode(), 0) << child.err;
}

} // namespace
} // namespace ioari::test
