/*
 * Supplies the fallback behaviour that image readers and writers inherit. The single-image calls
 * and the probe throw an IOException naming the identifier and file, while the multi-image calls
 * loop over the virtual single-image ones, so a subclass that overrides readImage gets a working
 * readImages with it. Named settings live in four maps, one per value kind, all guarded by
 * settingsMutex_.
 */
#include "KelFB/FrameBufferIO.h"

#include <utility>

#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"

namespace KelFB {

namespace {

// Uses find rather than operator[], so asking for an unknown name adds no entry. The caller must
// hold settingsMutex_; the value is returned as a copy.
template <class Map>
typename Map::mapped_type lookup(const Map& values, const std::string& name)
{
    const auto it = values.find(name);
    return it == values.end() ? typename Map::mapped_type{} : it->second;
}

} // namespace

FrameBufferIO::FrameBufferIO(std::string identifier, std::string sortKey)
    : identifier_(std::move(identifier)), sortKey_(std::move(sortKey))
{
}

FrameBufferIO::~FrameBufferIO() = default;

std::string FrameBufferIO::about() const { return identifier_; }

void FrameBufferIO::readImage(FrameBuffer&, const std::string& filename, const ReadRequest&) const
{
    throw IOException() << identifier_ << ": reading is not supported (" << filename << ")";
}

void FrameBufferIO::readImages(std::vector<FrameBuffer*>& fbs, const std::string& filename,
                               const ReadRequest& request) const
{
    for (FrameBuffer* fb : fbs) {
        // Null entries are skipped, and each remaining buffer gets the same filename and request.
        // An exception ends the loop, leaving later buffers unread.
        if (fb) readImage(*fb, filename, request);
    }
}

void FrameBufferIO::writeImage(const FrameBuffer&, const std::string& filename, const WriteRequest&) const
{
    throw IOException() << identifier_ << ": writing is not supported (" << filename << ")";
}

void FrameBufferIO::writeImages(const std::vector<const FrameBuffer*>& fbs, const std::string& filename,
                                const WriteRequest& request) const
{
    for (const FrameBuffer* fb : fbs) {
        if (fb) writeImage(*fb, filename, request);
    }
}

void FrameBufferIO::getImageInfo(const std::string& filename, FBInfo&) const
{
    throw IOException() << identifier_ << ": probing is not supported (" << filename << ")";
}

void FrameBufferIO::addType(const std::string& extension, const std::string& description, unsigned capabilities)
{
    // Duplicates are not checked, so an extension can be listed twice. Capabilities are OR-ed
    // bits: ImageWrite | ImageRead is 1 | 4 = 5.
    fileTypes_.push_back(FileType{extension, description, capabilities});
}

bool FrameBufferIO::getBoolAttribute(const std::string& name) const
{
    std::lock_guard lock(settingsMutex_);
    return lookup(bools_, name);
}

void FrameBufferIO::setBoolAttribute(const std::string& name, bool value)
{
    std::lock_guard lock(settingsMutex_);
    // Inserts or overwrites in this kind's map alone; an int stored under the same name is
    // unaffected.
    bools_[name] = value;
}

int FrameBufferIO::getIntAttribute(const std::string& name) const
{
    std::lock_guard lock(settingsMutex_);
    return lookup(ints_, name);
}

void FrameBufferIO::setIntAttribute(const std::string& name, int value)
{
    std::lock_guard lock(settingsMutex_);
    ints_[name] = value;
}

std::string FrameBufferIO::getStringAttribute(const std::string& name) const
{
    // The lock outlives the construction of the returned string, so a concurrent setter cannot
    // change the text during the copy.
    std::lock_guard lock(settingsMutex_);
    return lookup(strings_, name);
}

void FrameBufferIO::setStringAttribute(const std::string& name, const std::string& value)
{
    std::lock_guard lock(settingsMutex_);
    strings_[name] = value;
}

double FrameBufferIO::getDoubleAttribute(const std::string& name) const
{
    std::lock_guard lock(settingsMutex_);
    return lookup(doubles_, name);
}

// const in the interface readers build on; the store is mutable for it.
void FrameBufferIO::setDoubleAttribute(const std::string& name, double value) const
{
    std::lock_guard lock(settingsMutex_);
    doubles_[name] = value;
}

} // namespace KelFB
