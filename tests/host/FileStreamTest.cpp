#include "KelUtil/FileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "FileContents.h"
#include "TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;

// Bytes that differ from their neighbours and from any shifted copy, so a misplaced chunk shows.
std::vector<unsigned char> patternBytes(std::size_t size, unsigned seed = 1)
{
    std::vector<unsigned char> bytes(size);
    unsigned state = seed * 2654435761u + 12345u;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

using KelUtil::FileStream;
using KelUtil::FileStreamError;

std::vector<unsigned char> bytesOf(const FileStream& stream)
{
    const auto* p = static_cast<const unsigned char*>(stream.data());
    return {p, p + stream.size()};
}

std::string typeName(FileStream::Type type)
{
    switch (type) {
    case FileStream::Buffered: return "Buffered";
    case FileStream::MemoryMap: return "MemoryMap";
    case FileStream::DirectIO: return "DirectIO";
    }
    return "Unknown";
}

// Each method on the default temporary directory (a disk, where O_DIRECT is honoured) and on
// /dev/shm (tmpfs, where it may be refused or emulated).
enum class Location { Disk, SharedMemory };

void PrintTo(Location location, std::ostream* out) { *out << (location == Location::Disk ? "disk" : "tmpfs"); }

class FileStreamMethod : public testing::TestWithParam<std::tuple<FileStream::Type, Location>> {
protected:
    void SetUp() override
    {
        if (location() == Location::SharedMemory) {
            if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
            dir_ = std::make_unique<TempFolder>("/dev/shm");
        } else {
            dir_ = std::make_unique<TempFolder>();
        }
    }
    FileStream::Type type() const { return std::get<0>(GetParam()); }
    Location location() const { return std::get<1>(GetParam()); }
    const TempFolder& dir() const { return *dir_; }

private:
    std::unique_ptr<TempFolder> dir_;
};

// Sizes around the I/O size (8192 here) and around the 4096-byte direct-read alignment, plus
// several chunks with an unaligned tail, read with several requests in flight; and around 1 MiB
// (from there a file gets a mapping of its own) and the 2 MiB that mapping is rounded to.
TEST_P(FileStreamMethod, LoadsEveryByteOfFilesAroundChunkAndBlockSizes)
{
    constexpr std::uint64_t ioSize = 8192;
    const std::size_t sizes[] = {0,         1,         511,          4095,        4096,          4097,
                                 8191,      8192,      8193,         3 * 8192 + 1234, (1u << 20) - 1, 1u << 20,
                                 (1u << 20) + 3, (2u << 20) - 1, 2u << 20, (2u << 20) + 1};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        const auto expected = patternBytes(size, unsigned(size));
        const std::string path = dir().write("f" + std::to_string(size), expected);
        FileStream stream(path, type(), ioSize, 3, true);
        EXPECT_EQ(stream.type(), type());
        ASSERT_NE(stream.data(), nullptr);
        ASSERT_EQ(stream.size(), size);
        EXPECT_EQ(bytesOf(stream), expected);
    }
}

// The loaded bytes may be patched in place (the reader rewrites a header word); that must never
// reach the file, whatever the method.
TEST_P(FileStreamMethod, BufferIsWritableAndPrivate)
{
    const auto original = patternBytes(3 * 4096 + 17, 7);
    const std::string path = dir().write("private", original);
    {
        FileStream stream(path, type(), 4096, 4, true);
        ASSERT_EQ(stream.size(), original.size());
        auto* bytes = static_cast<unsigned char*>(stream.data());
        for (std::size_t i = 0; i < stream.size(); ++i) bytes[i] = static_cast<unsigned char>(~bytes[i]);
        EXPECT_EQ(bytes[0], static_cast<unsigned char>(~original[0]));

        // A second stream of the same file still sees the file's bytes while the first lives.
        FileStream again(path, type(), 4096, 4, true);
        EXPECT_EQ(bytesOf(again), original);
    }
    EXPECT_EQ(readBytes(path), original);
}

// With an extent the stream loads only what the file's head asks for: here its first eight bytes
// hold the length wanted. Never more than the file; a file shorter than the head shows it all.
TEST_P(FileStreamMethod, LoadsAsFarAsTheHeadDescribes)
{
    constexpr std::size_t headBytes = 4096;
    const std::uint64_t fileSize = 3 * 8192 + 1234;
    const struct {
        std::uint64_t fileSize, wanted, loaded;
    } cases[] = {
        {fileSize, 5000, 5000},          {fileSize, 8192, 8192},          {fileSize, 100, 100},
        {fileSize, fileSize, fileSize},  {fileSize, fileSize + 1, fileSize}, {fileSize, ~std::uint64_t{0}, fileSize},
        {2000, 2000, 2000},              {2000, 9000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("file " + std::to_string(c.fileSize) + " wanted " + std::to_string(c.wanted));
        auto bytes = patternBytes(c.fileSize, 5);
        std::memcpy(bytes.data(), &c.wanted, sizeof c.wanted);
        const std::string path = dir().write("extent", bytes);
        std::size_t headSeen = 0;
        FileStream stream(path, type(), 8192, 3, headBytes, [&](const void* head, std::size_t size) {
            headSeen = size;
            std::uint64_t wanted = 0;
            std::memcpy(&wanted, head, sizeof wanted);
            return wanted;
        });
        EXPECT_EQ(headSeen, std::min<std::size_t>(headBytes, c.fileSize));
        ASSERT_EQ(stream.size(), c.loaded);
        bytes.resize(c.loaded);
        EXPECT_EQ(bytesOf(stream), bytes);
    }
}

// A file of several GB whose head asks for one page costs one page, by every method.
TEST_P(FileStreamMethod, AHugeSparseFileCostsWhatItsHeadAsksFor)
{
    const std::string path = dir().write("huge", patternBytes(4096, 9));
    ASSERT_EQ(::truncate(path.c_str(), off_t{6} << 30), 0);
    FileStream stream(path, type(), 1 << 20, 4, 4096, [](const void*, std::size_t size) { return size; });
    EXPECT_EQ(stream.size(), 4096u);
    EXPECT_EQ(bytesOf(stream), patternBytes(4096, 9));
}

TEST_P(FileStreamMethod, ExtremeIoSizesAndRequestCountsAreClamped)
{
    const auto expected = patternBytes(200001, 3);
    const std::string path = dir().write("clamped", expected);
    const std::uint64_t ioSizes[] = {0, 1, 4095, 65537, std::uint64_t(1) << 32, std::numeric_limits<std::uint64_t>::max()};
    const int maxAsyncs[] = {INT_MIN, -1, 0, 1, 64, 65, INT_MAX};
    for (const std::uint64_t ioSize : ioSizes) {
        for (const int maxAsync : maxAsyncs) {
            SCOPED_TRACE("ioSize " + std::to_string(ioSize) + " ioMaxAsync " + std::to_string(maxAsync));
            FileStream stream(path, type(), ioSize, maxAsync, true);
            ASSERT_EQ(stream.size(), expected.size());
            EXPECT_EQ(bytesOf(stream), expected);
        }
    }
}

TEST_P(FileStreamMethod, MissingFileAndDirectoryNameThePathAndTheOsError)
{
    const std::string missing = (dir().path() / "no-such-file.ari").string();
    const std::string directory = dir().path().string();
    const struct {
        std::string path;
        int error;
    } cases[] = {{missing, ENOENT}, {directory, EISDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            FileStream stream(c.path, type(), 65536, 4, true);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const FileStreamError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllMethods, FileStreamMethod,
                         testing::Combine(testing::Values(FileStream::Buffered, FileStream::MemoryMap,
                                                          FileStream::DirectIO),
                                          testing::Values(Location::Disk, Location::SharedMemory)),
                         [](const auto& test) {
                             return typeName(std::get<0>(test.param)) +
                                    (std::get<1>(test.param) == Location::Disk ? "OnDisk" : "OnTmpfs");
                         });

TEST(FileStream, UnknownTypeLoadsWithBufferedReads)
{
    TempFolder dir;
    const auto expected = patternBytes(10000);
    const std::string path = dir.write("unknown", expected);
    for (const int raw : {-1, 3, 1000}) {
        FileStream stream(path, static_cast<FileStream::Type>(raw), 4096, 2, true);
        EXPECT_EQ(stream.type(), FileStream::Buffered);
        EXPECT_EQ(bytesOf(stream), expected);
    }
}

// A FIFO would block an ordinary open until a writer comes; the stream refuses it at once.
TEST(FileStream, FifoIsRefusedWithoutBlocking)
{
    TempFolder dir;
    const std::string path = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    try {
        FileStream stream(path, FileStream::Buffered, 65536, 1, true);
        ADD_FAILURE() << "a FIFO was loaded";
    } catch (const FileStreamError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// Files in /sys report a size of one page but hold fewer bytes, as a file cut short while it is
// read would: the stream keeps exactly the bytes there were and never claims the rest.
TEST(FileStream, FileShorterThanItsReportedSizeYieldsTheBytesRead)
{
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) GTEST_SKIP() << "no " << path;
    const auto expected = readBytes(path);
    ASSERT_LT(expected.size(), std::size_t(status.st_size));
    // sysfs refuses both O_DIRECT and mappings, so this also takes both fall-backs to plain reads.
    for (const auto type : {FileStream::Buffered, FileStream::MemoryMap, FileStream::DirectIO}) {
        SCOPED_TRACE(typeName(type));
        FileStream stream(path, type, 4096, 4, true);
        EXPECT_EQ(bytesOf(stream), expected);
    }
}

} // namespace
