#pragma once
// Base class of every image reader and writer the host loads. It keeps the reader's name and
// file types, and a store of named settings that readers fall back to for names of their own.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "KelExc/Export.h"

namespace KelFB {

class FrameBuffer;
struct FBInfo;

class KEL_API FrameBufferIO {
public:
    // Capability bits of a file type.
    enum Capabilities : unsigned { ImageWrite = 1, ImageReadMultiple = 2, ImageRead = 4 };

    struct FileType {
        std::string extension;
        std::string description;
        unsigned capabilities = 0;
    };
    struct ReadRequest {};
    struct WriteRequest {};

    FrameBufferIO(std::string identifier, std::string sortKey);
    virtual ~FrameBufferIO();

    virtual std::string about() const;
    virtual void readImage(FrameBuffer& fb, const std::string& filename, const ReadRequest& request) const;
    virtual void readImages(std::vector<FrameBuffer*>& fbs, const std::string& filename,
                            const ReadRequest& request) const;
    virtual void writeImage(const FrameBuffer& fb, const std::string& filename, const WriteRequest& request) const;
    virtual void writeImages(const std::vector<const FrameBuffer*>& fbs, const std::string& filename,
                             const WriteRequest& request) const;
    virtual void getImageInfo(const std::string& filename, FBInfo& info) const;

    // Named settings: each kind stores values under their names; a getter returns what was stored
    // for that kind, or false / 0 / "" / 0.0.
    virtual bool getBoolAttribute(const std::string& name) const;
    virtual void setBoolAttribute(const std::string& name, bool value);
    virtual int getIntAttribute(const std::string& name) const;
    virtual void setIntAttribute(const std::string& name, int value);
    virtual std::string getStringAttribute(const std::string& name) const;
    virtual void setStringAttribute(const std::string& name, const std::string& value);
    virtual double getDoubleAttribute(const std::string& name) const;
    virtual void setDoubleAttribute(const std::string& name, double value) const;

    const std::string& identifier() const noexcept { return identifier_; }
    const std::string& sortKey() const noexcept { return sortKey_; }
    const std::vector<FileType>& fileTypes() const noexcept { return fileTypes_; }

protected:
    void addType(const std::string& extension, const std::string& description, unsigned capabilities);

private:
    std::string identifier_;
    std::string sortKey_;
    std::vector<FileType> fileTypes_;

    mutable std::mutex settingsMutex_;
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> strings_;
    mutable std::map<std::string, double> doubles_;
};

} // namespace KelFB
