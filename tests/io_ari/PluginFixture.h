/*
 * Gives the tests one shared copy of the plug-in, reached only through its two C entry points, and
 * ways to capture output. Readers come from Plugin::instance().create() and return through the
 * plug-in's own destroy when their pointer goes out of scope. CapturedFd redirects a descriptor
 * within this process, while runInChild runs a body in a separate process and hands back its
 * output as lines.
 */
#pragma once
// The real io_ari.so, loaded with dlopen as a host loads it, and helpers to see what it prints.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedChild.h"
#include "KelFB/FrameBufferIO.h"

namespace ioari::test {

class Plugin {
public:
    Plugin()
    {
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and not in the
        // middle of a test. RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
        handle_ = dlopen(IOARI_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        create_ = reinterpret_cast<KelFB::FrameBufferIO* (*)()>(dlsym(handle_, "create"));
        destroy_ = reinterpret_cast<void (*)(KelFB::FrameBufferIO*)>(dlsym(handle_, "destroy"));
        if (!create_ || !destroy_) throw std::runtime_error("create/destroy missing");
    }
    // Unloads the code that readers run on, so every reader must be gone by then.
    ~Plugin() { dlclose(handle_); }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Carries the function pointer, so that a reader is released by the library that created it.
    struct Destroyer {
        void (*destroy)(KelFB::FrameBufferIO*);
        void operator()(KelFB::FrameBufferIO* reader) const { destroy(reader); }
    };
    using Reader = std::unique_ptr<KelFB::FrameBufferIO, Destroyer>;

    Reader create() const { return Reader(create_(), Destroyer{destroy_}); }
    void destroy(KelFB::FrameBufferIO* reader) const { destroy_(reader); }

    static const Plugin& instance()
    {
        static const Plugin plugin;
        return plugin;
    }

private:
    void* handle_ = nullptr;
    KelFB::FrameBufferIO* (*create_)() = nullptr;
    void (*destroy_)(KelFB::FrameBufferIO*) = nullptr;
};

using testsupport::readText;
using testsupport::splitLines;

// Sends a file descriptor (1 or 2) to a temporary file while it lives; text() gives what was
// written so far.
class CapturedFd {
public:
    explicit CapturedFd(int fd) : fd_(fd)
    {
        // Output still buffered from before must reach the old target, or it would show up in the
        // capture.
        flushAll();
        char name[] = "/tmp/ioari-capture-XXXXXX";
        tempFd_ = mkstemp(name);
        path_ = name;
        saved_ = dup(fd_);
        // From here on fd_ refers to the temporary file; saved_ keeps the original open for
        // restore().
        dup2(tempFd_, fd_);
    }
    ~CapturedFd()
    {
        restore();
        close(tempFd_);
        std::remove(path_.c_str());
    }
    CapturedFd(const CapturedFd&) = delete;
    CapturedFd& operator=(const CapturedFd&) = delete;

    std::string text()
    {
        flushAll();
        return readText(path_);
    }
    std::vector<std::string> lines() { return splitLines(text()); }

private:
    static void flushAll() { testsupport::flushAllStreams(); }
    void restore()
    {
        // Negative means there is nothing to put back.
        if (saved_ < 0) return;
        // Has to come before dup2, so that buffered text still lands in the capture and not on the
        // restored descriptor.
        flushAll();
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }

    int fd_;
    int tempFd_ = -1;
    int saved_ = -1;
    std::string path_;
};

struct ChildOutput {
    std::vector<std::string> out;
    std::vector<std::string> err;
    int status = -1;
};

// Runs `body` in a forked child with its stdout and stderr captured; the child exits with 0 when
// body returns, 1 when it throws.
inline ChildOutput runInChild(const std::function<void()>& body)
{
    const testsupport::CapturedChild child = testsupport::runCaptured([&] {
        try {
            body();
        } catch (const std::exception& error) {
            // Puts the message into the captured stdout, where a test can find it in
            // ChildOutput::out.
            std::cout << "EXCEPTION " << error.what() << std::endl;
            return 1;
        }
        return 0;
    });
    ChildOutput result;
    result.status = child.status;
    result.out = splitLines(child.out);
    result.err = splitLines(child.err);
    return result;
}

} // namespace ioari::test
