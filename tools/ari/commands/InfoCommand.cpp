/*
 * Reports the properties of image files on stdout, one record a file, as text or as JSON. runInfo
 * reads the options, creates a single reader through the plugin loader, gives it the --set
 * assignments and expands frame patterns into a flat list of files. Each file is then probed or
 * decoded into a local object, and a Report that points into that object goes to one of the two
 * printers. A failure on one file is caught inside the loop and only sets the exit status, while
 * an exception from the set-up steps ends the command.
 */
#include "commands/InfoCommand.h"

#include <iostream>
#include <sstream>

#include "base/Json.h"
#include "base/UsageError.h"
#include "commands/AttributeValues.h"
#include "commands/CommandLine.h"
#include "frames/FrameList.h"
#include "frames/SequenceFrames.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/PluginLoader.h"
#include "reader/ReaderOutput.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

using KelFB::FrameBuffer;

// There is no default label, so a value outside the four leaves the switch and still gets a
// printable name from the last return.
const char* dataTypeName(FrameBuffer::DataType type)
{
    switch (type) {
    case FrameBuffer::UCHAR: return "uint8";
    case FrameBuffer::USHORT: return "uint16";
    case FrameBuffer::FLOAT: return "float";
    case FrameBuffer::HALF: return "half";
    }
    return "unknown";
}

// What is reported of one file: the probe's record, or the decoded frame and its planes.
struct Report {
    int width = 0, height = 0, channels = 0;
    FrameBuffer::DataType dataType = FrameBuffer::USHORT;
    float pixelAspectRatio = 1.0f;
    int orientation = 0;
    // Not owned: it points into the frame or the probe record of the current loop turn in runInfo,
    // so a Report must not outlive them. Both printers dereference it without a test, so it has to
    // be set first.
    const FrameBuffer* tagged = nullptr;  // carries the attributes and colour tagging
    bool decoded = false;
};

// The attribute wins when the frame has it as a string; otherwise the transfer function stands in.
std::string colorSpaceOf(const FrameBuffer& fb)
{
    if (const auto* space = fb.attribute<std::string>("ARRI-Decoder/ColorSpace")) return space->value();
    return fb.transferFunction();
}

void printLine(const std::string& file, const Report& r, bool verbose)
{
    // The line is put together in full before any of it reaches stdout, so an exception from a
    // helper such as masterTimeCode leaves no half line there.
    std::ostringstream line;
    line << file << ": " << r.width << "x" << r.height << ", " << r.channels << " channels, "
         << dataTypeName(r.dataType) << ", pixel aspect " << r.pixelAspectRatio << ", orientation " << r.orientation
         << ", " << colorSpaceOf(*r.tagged);
    if (const auto tc = readerhost::masterTimeCode(*r.tagged)) line << ", time code " << tc->text();
    std::cout << line.str() << std::endl;
    if (!verbose) return;
    const FrameBuffer& fb = *r.tagged;
    std::cout << "  transfer function: " << fb.transferFunction() << "\n  primaries: " << fb.primaryColorSpace() << "\n";
    // The walk starts at the frame itself, which is the first plane, and ends when nextPlane gives
    // null.
    if (r.decoded)
        for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
            std::cout << "  plane " << plane->channelName() << ": " << plane->width() << "x" << plane->height() << " "
                      << dataTypeName(plane->dataType()) << ", orientation " << plane->orientation() << "\n";
    for (const auto& attribute : fb.attributes())
        std::cout << "  " << attribute->name() << " = " << attributeText(*attribute) << "\n";
    // The verbose lines end in a plain newline, which does not flush; this sends the whole report
    // out before the next file is read.
    std::cout.flush();
}

// Values the file lacks are written as null, so their keys stay present; only "planes" depends on
// the mode and appears after a decode. The text is printed once at the end, so an exception on the
// way leaves nothing of this object on stdout.
void printJson(const std::string& file, const Report& r, bool raw)
{
    const FrameBuffer& fb = *r.tagged;
    JsonWriter json;
    json.beginObject();
    json.key("file").value(file);
    json.key("width").value(r.width);
    json.key("height").value(r.height);
    json.key("channels").value(r.channels);
    json.key("dataType").value(dataTypeName(r.dataType));
    json.key("pixelAspectRatio").value(r.pixelAspectRatio);
    json.key("orientation").value(r.orientation);
    json.key("timecode");
    if (const auto tc = readerhost::masterTimeCode(fb))
        json.value(tc->text());
    else
        json.null();
    // The rate as the header holds it (whole thousandths: 23.976, 29.97).
    json.key("fps");
    // A rate of 0 counts as not set and is reported as null, like a missing attribute.
    if (const auto fps = readerhost::numberAttribute(fb, "ARRI-Camera/ProjectFps"); fps && *fps > 0)
        json.value(static_cast<float>(*fps));
    else
        json.null();
    json.key("transferFunction").value(fb.transferFunction());
    json.key("primaryColorSpace").value(fb.primaryColorSpace());
    json.key("primaries");
    // One flat array of eight numbers, x before y for red, green, blue and then white.
    if (const auto& p = fb.primaries()) {
        json.beginArray();
        for (const auto& xy : {p->red, p->green, p->blue, p->white}) json.value(xy.x).value(xy.y);
        json.endArray();
    } else {
        json.null();
    }
    json.key("rgbToXYZ");
    if (const auto& m = fb.rgbToXYZMatrix()) {
        json.beginArray();
        for (const float v : *m) json.value(v);
        json.endArray();
    } else {
        json.null();
    }
    if (r.decoded) {
        json.key("planes").beginArray();
        for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) {
            json.beginObject();
            json.key("name").value(plane->channelName());
            json.key("width").value(plane->width());
            json.key("height").value(plane->height());
            json.key("dataType").value(dataTypeName(plane->dataType()));
            json.key("orientation").value(static_cast<int>(plane->orientation()));
            json.endObject();
        }
        json.endArray();
    }
    json.key("attributes").beginObject();
    for (const auto& attribute : fb.attributes()) {
        json.key(attribute->name());
        writeAttributeJson(json, *attribute, raw);
    }
    json.endObject();
    json.endObject();
    std::cout << json.text() << std::endl;
}

} // namespace

int runInfo(const std::vector<std::string>& arguments)
{
    bool verbose = false, asJson = false, decode = false, raw = false, quiet = false;
    std::string framesText;
    boost::program_options::options_description options;
    addFlag(options, ",v", verbose, "add the colour tagging, the planes (with --decode) and every attribute");
    addFlag(options, ",q", quiet, "drop the reader's own lines from stderr");
    addFlag(options, "json", asJson, "one JSON object for each file, one a line");
    addFlag(options, "raw", raw, "with --json: attribute texts with every byte, padding included");
    addFlag(options, "decode", decode, "decode each file, not only probe it; reports the planes");
    addValueOption(options, "frames", "LIST", "with a frame pattern: the frames to report (as for convert)",
                   [&framesText](const std::string&, const std::string& value) { framesText = value; });
    const CommandLine line(arguments, options, "info");
    if (line.positional.empty()) throw UsageError("info needs at least one FILE");
    line.apply();

    // What the reader prints goes to stderr, each line after the file it is about, so that stdout
    // holds only the report (one JSON object a line with --json).
    const auto forward = [quiet](const std::string& lines) {
        if (!quiet && !lines.empty()) std::cerr << lines << std::flush;
    };
    // Declared before the reader, so it is destroyed after it: an object made by a plugin needs
    // the plugin's code for as long as it lives.
    PluginLoader plugin(PluginLoader::locate(line.pluginPath));
    const auto reader = withReaderOutput("ari", [&] { return plugin.create(); }, forward);
    // All names and values are checked before the first is applied, and both steps come before any
    // file is opened. The same reader, with these settings, then serves every file.
    checkAssignments(*reader, line.settings);
    applyAssignments(*reader, line.settings);

    // A frame pattern stands for its frames (from --frames, else those on disk), one line each.
    std::vector<std::string> files;
    int status = 0;
    for (const std::string& name : line.positional) {
        const SequenceFrames sequence = findSequenceFrames(name, framesText);
        if (!sequence.pattern) {
            // A plain name is queued without a look at the disk; if it cannot be read, the loop
            // below reports it.
            files.push_back(name);
            continue;
        }
        for (const long frame : sequence.frames) files.push_back(sequence.fileName(frame));
        // Missing frames do not stop the others. With 1 and 3 in frames and 2 in missing, files 1
        // and 3 are still queued, frame 2 is named on stderr and the status becomes 1.
        if (sequence.frames.empty() && sequence.missing.empty()) {
            std::cerr << name << ": no files match" << std::endl;
            status = 1;
        }
        if (!sequence.missing.empty()) {
            std::cerr << name << ": missing frames " << frameRunsText(sequence.missing) << std::endl;
            status = 1;
        }
    }
    for (const std::string& file : files) {
        try {
            Report report;
            KelFB::FBInfo info;
            FrameBuffer frame;
            if (decode) {
                withReaderOutput(file, [&] { reader->readImage(frame, file, {}); }, forward);
                // The braces fill Report by position, so its field order and both lists must
                // change together. The channel count here is the number of decoded planes, whereas
                // the probe branch takes it from the info record.
                report = {frame.width(), frame.height(), frame.numPlanes(), frame.dataType(), frame.pixelAspectRatio(),
                          static_cast<int>(frame.orientation()), &frame, true};
            } else {
                withReaderOutput(file, [&] { reader->getImageInfo(file, info); }, forward);
                report = {info.width, info.height, info.numChannels, info.dataType, info.pixelAspect,
                          static_cast<int>(info.orientation), &info.metadata, false};
            }
            if (asJson)
                printJson(file, report, raw);
            else
                printLine(file, report, verbose);
        } catch (const std::exception& error) {
            // Verbose lines still buffered when printLine throws go out ahead of the error
            // message.
            std::cout.flush();
            std::cerr << fileMessage(file, error.what()) << std::endl;
            status = 1;
        }
    }
    return status;
}

} // namespace ari
