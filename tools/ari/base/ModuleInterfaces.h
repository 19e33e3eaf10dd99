#pragma once
// ari's modules and the version of the interface each exchanges with ari: the functions looked
// up by name and the C++ structures they take (MovieSettings with its strings, FramePixels, the
// OcioView request). A module reports its version through `moduleInterfaceSymbol`, ari refuses
// one of another version (ProgramModule.cpp), so that a stale module of an older install, or one
// named by its variable, is never called with structures of another layout.
//
// Raise a module's version with any change to what crosses into it: a function's parameters,
// a structure's fields or their types, a symbol's meaning.
namespace ari {

struct ModuleInterface {
    const char* what;                 // in messages: "the movie writer"
    const char* environmentVariable;  // names another file to load: "ARI_MOVIEWRITER"
    const char* fileName;             // beside ari, or in the installed module folder
    int version;
};

// ImageEncoderModule.cpp, VersionReport.cpp; in the module ImageResize.cpp, OiioReadBack.cpp, OiioImageEncoder.cpp.
inline constexpr ModuleInterface imageWriterModule{"the image writer", "ARI_IMAGEWRITER", "ari_imagewriter.so", 1};
// OcioViewModule.cpp; in the module OcioViewRenderer.cpp.
inline constexpr ModuleInterface ocioViewModule{"the OpenColorIO view renderer", "ARI_OCIOVIEW", "ari_ocioview.so", 1};
// MovieEncoderModule.cpp, MovieWriterEntry.h; in the module FfmpegMovieWriter.cpp.
inline constexpr ModuleInterface movieWriterModule{"the movie writer", "ARI_MOVIEWRITER", "ari_moviewriter.so", 1};

// Every module exports `extern "C" int ariModuleInterface()` (ModuleInterfaceEntry.cpp), returning its version.
inline constexpr const char* moduleInterfaceSymbol = "ariModuleInterface";
using ModuleInterfaceFunction = int (*)();

} // namespace ari
