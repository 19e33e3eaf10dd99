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
    const char* environmentVariable;  // names another file to load: "ARI_FFMPEG_MODULE"
    const char* formerVariable;       // its name before the modules were named for their library; null for none
    const char* fileName;             // beside ari, or in the installed module folder
    int version;
};

// picture/OiioModule.cpp, commands/VersionReport.cpp; in the module modules/oiio/.
inline constexpr ModuleInterface oiioModule{"the OpenImageIO module", "ARI_OIIO_MODULE", "ARI_IMAGEWRITER", "ari_oiio.so", 1};
// picture/OcioModule.cpp; in the module modules/ocio/.
inline constexpr ModuleInterface ocioModule{"the OpenColorIO view renderer", "ARI_OCIO_MODULE", "ARI_OCIOVIEW", "ari_ocio.so", 1};
// movie/FfmpegModule.cpp, movie/MovieWriterEntry.h; in the module modules/ffmpeg/.
inline constexpr ModuleInterface ffmpegModule{"the movie writer", "ARI_FFMPEG_MODULE", "ARI_MOVIEWRITER", "ari_ffmpeg.so", 1};

// formats/ImageFileModule.cpp, picture/CameraToRec709.cpp; in the module modules/imagefiles/.
inline constexpr ModuleInterface imageFilesModule{"the image file module", "ARI_IMAGEFILES_MODULE", nullptr, "ari_imagefiles.so", 1};
// movie/FontModule.cpp; in the module modules/fonts/.
inline constexpr ModuleInterface fontsModule{"the burn-in font module", "ARI_FONTS_MODULE", nullptr, "ari_fonts.so", 1};

// Every module exports `extern "C" int ariModuleInterface()` (ModuleInterfaceEntry.cpp), returning its version.
inline constexpr const char* moduleInterfaceSymbol = "ariModuleInterface";
using ModuleInterfaceFunction = int (*)();

} // namespace ari
