/*
 * Checks what a concrete reader inherits from FrameBufferIO and StreamingFrameBufferIO, using
 * three small readers that add next to nothing. Identity and file types go in through constructors
 * and come back through accessors; operations a reader leaves out throw, and settings live in one
 * store per kind of value. The streaming base sits in front of the integer store: it answers
 * ioMethod and ioMaxAsync itself and hands other names down. A last test covers the exception type
 * that carries such failures.
 */
#include "KelFB/FrameBufferIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "KelFB/StreamingFrameBufferIO.h"

namespace {

using KelFB::FrameBufferIO;
using KelFB::StreamingFrameBufferIO;

// Overrides no operation, so calls to read, write or query reach the base class defaults.
class PlainReader : public FrameBufferIO {
public:
    PlainReader() : FrameBufferIO("IOplain", "p1") { addType("pln", "Plain", ImageRead | ImageWrite); }
};

// Counts the frames it is asked to read, to see readImages hand each one on.
class CountingReader : public FrameBufferIO {
public:
    CountingReader() : FrameBufferIO("IOcount", "c1") {}
    void readImage(KelFB::FrameBuffer& fb, const std::string&, const ReadRequest&) const override
    {
        fb.newAttribute<int>("Order", ++reads);
    }
    // Has to be mutable: readImage is const, and the test calls it through a const reader.
    mutable int reads = 0;
};

class StreamingReader : public StreamingFrameBufferIO {
public:
    StreamingReader(IOType method, std::uint64_t ioSize, int maxAsync)
        : StreamingFrameBufferIO("IOstream", "s1", method, ioSize, maxAsync)
    {
    }
};

TEST(FrameBufferIO, KeepsNameSortKeyAndFileTypes)
{
    const PlainReader reader;
    EXPECT_EQ(reader.identifier(), "IOplain");
    EXPECT_EQ(reader.sortKey(), "p1");
    ASSERT_EQ(reader.fileTypes().size(), 1u);
    EXPECT_EQ(reader.fileTypes()[0].extension, "pln");
    EXPECT_EQ(reader.fileTypes()[0].description, "Plain");
    // The literal pins the numeric flag values: ImageRead | ImageWrite must stay 5 even if the
    // enumerators are reordered.
    EXPECT_EQ(reader.fileTypes()[0].capabilities, 5u);
}

TEST(FrameBufferIO, UnimplementedOperationsThrowIOException)
{
    const PlainReader reader;
    KelFB::FrameBuffer fb;
    KelFB::FBInfo info;
    try {
        reader.readImage(fb, "frame.pln", {});
        ADD_FAILURE() << "readImage did not throw";
    } catch (const KelExc::Exception& e) {  // an IOException is a KelExc::Exception
        // Caught by base type, so that this cast and not the handler proves which type was thrown.
        EXPECT_NE(dynamic_cast<const KelFB::IOException*>(&e), nullptr);
        EXPECT_NE(std::string(e.what()).find("not supported"), std::string::npos) << e.what();
    }
    EXPECT_THROW(reader.getImageInfo("frame.pln", info), KelFB::IOException);
    EXPECT_THROW(reader.writeImage(fb, "frame.pln", {}), KelFB::IOException);
}

TEST(FrameBufferIO, ReadImagesReadsEachFrameInTurn)
{
    const CountingReader reader;
    KelFB::FrameBuffer a, b;
    // The null entry is skipped and not counted, so b gets 2 rather than 3.
    std::vector<KelFB::FrameBuffer*> frames{&a, nullptr, &b};
    reader.readImages(frames, "frames.pln", {});
    EXPECT_EQ(reader.reads, 2);
    EXPECT_EQ(a.attribute<int>("Order")->value(), 1);
    EXPECT_EQ(b.attribute<int>("Order")->value(), 2);
}

TEST(FrameBufferIO, EachSettingKindHasItsOwnStore)
{
    PlainReader reader;
    EXPECT_FALSE(reader.getBoolAttribute("x"));
    EXPECT_EQ(reader.getIntAttribute("x"), 0);
    EXPECT_EQ(reader.getStringAttribute("x"), "");
    EXPECT_EQ(reader.getDoubleAttribute("x"), 0.0);

    reader.setIntAttribute("x", -42);
    EXPECT_EQ(reader.getIntAttribute("x"), -42);
    EXPECT_FALSE(reader.getBoolAttribute("x"));
    EXPECT_EQ(reader.getStringAttribute("x"), "");
    EXPECT_EQ(reader.getDoubleAttribute("x"), 0.0);

    reader.setBoolAttribute("x", true);
    // The explicit length keeps all three bytes; built from the literal alone, the string would
    // end at the zero.
    reader.setStringAttribute("x", std::string("a\0b", 3));
    // Goes through a const reference, so this stops compiling if the setter is no longer const.
    static_cast<const PlainReader&>(reader).setDoubleAttribute("x", 0.25);
    reader.setIntAttribute("x", 7);  // overwrites
    EXPECT_TRUE(reader.getBoolAttribute("x"));
    EXPECT_EQ(reader.getIntAttribute("x"), 7);
    EXPECT_EQ(reader.getStringAttribute("x"), std::string("a\0b", 3));
    EXPECT_EQ(reader.getDoubleAttribute("x"), 0.25);
    EXPECT_EQ(reader.getIntAttribute("X"), 0);  // names are case-sensitive
}

TEST(FrameBufferIOStreaming, KeepsTheStreamingValuesAsConstructed)
{
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    // Constructor values are not clamped: 9 and -5 come back as given, although setIntAttribute
    // limits ioMethod to 0..3. The largest 64-bit size would reveal a narrowing on the way.
    const StreamingReader reader(StreamingFrameBufferIO::IOType(9), huge, -5);
    EXPECT_EQ(reader.ioMethod(), 9);
    EXPECT_EQ(reader.ioSize(), huge);
    EXPECT_EQ(reader.ioMaxAsync(), -5);
    EXPECT_EQ(reader.getIntAttribute("ioMethod"), 9);
    EXPECT_EQ(reader.getIntAttribute("ioMaxAsync"), -5);
}

TEST(FrameBufferIOStreaming, AnswersItsTwoSettingsAndPassesOthersOn)
{
    StreamingReader reader(StreamingFrameBufferIO::MemoryMappedIO, 61440, 16);
    const struct {
        int set, got;
    } methods[] = {{0, 0}, {3, 3}, {-1, 0}, {4, 3}, {1000, 3}};
    for (const auto& m : methods) {
        // Set values are clamped to 0..3: -1 becomes 0, while 4 and 1000 become 3.
        reader.setIntAttribute("ioMethod", m.set);
        EXPECT_EQ(reader.ioMethod(), m.got) << "set " << m.set;
        EXPECT_EQ(reader.getIntAttribute("ioMethod"), m.got);
    }
    reader.setIntAttribute("ioMaxAsync", 3);
    EXPECT_EQ(reader.ioMaxAsync(), 3);

    // Not the streaming base's names: they land in the framework's store, and its own two
    // names never do.
    reader.setIntAttribute("ioSize", 99);
    reader.setIntAttribute("other", 5);
    EXPECT_EQ(reader.ioSize(), 61440u);
    EXPECT_EQ(reader.getIntAttribute("ioSize"), 99);
    EXPECT_EQ(reader.getIntAttribute("other"), 5);
    // The qualified call skips the streaming override and reads the base store directly, where 0
    // means nothing was stored under that name.
    EXPECT_EQ(reader.FrameBufferIO::getIntAttribute("ioMaxAsync"), 0);
    EXPECT_EQ(reader.FrameBufferIO::getIntAttribute("ioMethod"), 0);
}

// Streaming into an exception must keep its type, or a host catching IOException misses it.
TEST(FrameBufferIOException, StreamedMessageKeepsTheThrownType)
{
    try {
        // If << returned a reference to a base class, throw would copy the object as that base and
        // the first handler would miss it.
        throw KelFB::IOException() << "ARI: " << 42 << ' ' << 0.5;
    } catch (const KelFB::IOException& e) {
        EXPECT_STREQ(e.what(), "ARI: 42 0.5");
    } catch (...) {
        ADD_FAILURE() << "the exception lost its type";
    }
    KelFB::IOException named;
    named << "built " << 2 << " steps";
    EXPECT_EQ(named.text(), "built 2 steps");
}

} // namespace
