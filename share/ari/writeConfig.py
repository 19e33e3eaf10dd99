#!/usr/bin/env python3
"""Writes config.ocio beside this script: the OpenColorIO 2.1 config for ari's files.

Its colour-space names are the ones readerhost/ColorTags.cpp tags; the LogC3 constants per EI are
computed here as decoder/render/LogC3.cpp computes them, the matrices are the decoder's
(decoder/render/ColorTransforms.h). tests/tools/OcioConfigTest.cpp checks the result against
both. Run it after changing either, and commit config.ocio.
"""
import math
import pathlib

# The EIs ALEXA cameras offer, in third stops.
exposureIndices = [160, 200, 250, 320, 400, 500, 640, 800, 1000, 1280, 1600, 2000, 2560, 3200]

awgToAp0 = [0.6802055051, 0.2361366016, 0.0836578933,
            0.0854149797, 1.0174708786, -0.1028858583,
            0.0020565217, -0.0625625004, 1.0605059787]
awgToRec709 = [1.6175234363, -0.5372866222, -0.0802368141,
               -0.0705727409, 1.3346130623, -0.2640403214,
               -0.0211017280, -0.2269538752, 1.2480556033]
awgToRec2020 = [0.9906881186, 0.0925396561, -0.0832277747,
                0.0466322344, 1.1875268519, -0.2341590862,
                0.0014035887, -0.0946020038, 1.0931984151]
awgToP3Dci = [1.4081398809, -0.3081558799, -0.0999840010,
              -0.0109227769, 1.2682777249, -0.2573549480,
              0.0025877412, -0.1324616952, 1.1298739540]
logCFilm = [1.271103, -0.284279, 0.013176,
            -0.127165, 1.436429, -0.309264,
            -0.129927, -0.510286, 1.640214]

rec709Offset = 0.099
rec2020Offset = 0.09929682680944
oetfGamma = 1 / 0.45


def logC3(ei):
    """The scene-exposure form of LogC3 at an EI: t = c log10(a x + b) + d above cut."""
    c = 1 / 9
    ls = 1 / (c * math.log(10))
    lo = math.log10(c) - ls * c
    g = ei / 400
    gain = (500 / 1023) * 0.525 * (1 + math.log2(g) * (0.89 - 1) / 3)
    offset = 400 / 1023
    for _ in range(3):
        n0 = ((95 / 1023 - offset) / gain - lo) / ls
        offset = 400 / 1023 - gain * math.log10(1 + n0)
    return {"a": 1 / 0.18, "b": n0, "c": gain, "d": offset, "cut": 0.18 * (c - n0)}


def quoted(text):
    return '"' + text.replace('"', '\\"') + '"'


def matrix(m, inverse=False):
    values = m[0:3] + [0] + m[3:6] + [0] + m[6:9] + [0, 0, 0, 0, 1]
    text = ", ".join(repr(v) for v in values)
    return "!<MatrixTransform> {matrix: [" + text + "]" + (", direction: inverse}" if inverse else "}")


def builtin(style, inverse=False):
    return "!<BuiltinTransform> {style: " + style + (", direction: inverse}" if inverse else "}")


def logDecode(ei):
    p = logC3(ei)
    return ("!<LogCameraTransform> {base: 10, log_side_slope: %r, log_side_offset: %r, lin_side_slope: %r, "
            "lin_side_offset: %r, lin_side_break: %r, direction: inverse}" % (p["c"], p["d"], p["a"], p["b"], p["cut"]))


def logAwgToAces(ei):
    # OpenColorIO's own transform for EI 800; the camera curve and the matrix for the others.
    if ei == 800: return [builtin("ARRI_ALEXA-LOGC-EI800-AWG_to_ACES2065-1")]
    return [logDecode(ei), matrix(awgToAp0)]


def videoToAces(offset, awgToTarget):
    return ["!<ExponentWithLinearTransform> {gamma: %r, offset: %r}" % (oetfGamma, offset),
            matrix(awgToTarget, inverse=True), matrix(awgToAp0)]


def colorSpace(name, family, description, toAces, encoding, isData=False):
    lines = ["  - !<ColorSpace>",
             "    name: " + name,
             "    family: " + family,
             "    equalitygroup: \"\"",
             "    bitdepth: 32f",
             "    description: " + quoted(description),
             "    isdata: " + ("true" if isData else "false"),
             "    encoding: " + encoding,
             "    allocation: uniform"]
    if toAces:
        lines.append("    to_scene_reference: !<GroupTransform>")
        lines.append("      children:")
        lines += ["        - " + t for t in toAces]
    return "\n".join(lines)


def sceneSpaces():
    spaces = [
        colorSpace("ACES2065-1", "ACES", "ACES2065-1, scene-linear AP0: the reference of this config", [],
                   "scene-linear"),
        colorSpace("ACEScg", "ACES", "ACEScg, scene-linear AP1", [builtin("ACEScg_to_ACES2065-1")], "scene-linear"),
        colorSpace("ACEScct", "ACES", "ACEScct, the grading log of AP1", [builtin("ACEScct_to_ACES2065-1")], "log"),
        colorSpace("CIE-XYZ-D65", "Utility", "CIE XYZ, D65 white (Bradford from ACES)",
                   [builtin("UTILITY - ACES-AP0_to_CIE-XYZ-D65_BFD", inverse=True)], "scene-linear"),
        colorSpace("Linear ARRI Wide Gamut 3", "ARRI",
                   "Scene-linear ALEXA Wide Gamut 3 at scene exposure (mid grey 0.18); the decoder's "
                   "SceneLinear_WideGamut after its scene-exposure scale",
                   [matrix(awgToAp0)], "scene-linear"),
        colorSpace("Linear ARRI Camera Native", "ARRI",
                   "Scene-linear camera-native RGB at scene exposure; its primaries vary by camera and "
                   "are taken as ALEXA Wide Gamut 3", [matrix(awgToAp0)], "scene-linear"),
    ]
    for ei in exposureIndices:
        spaces.append(colorSpace("ARRI LogC3 (EI%d)" % ei, "ARRI/LogC3", "ALEXA LogC3 at EI %d, ALEXA Wide Gamut 3" % ei,
                                 logAwgToAces(ei), "log"))
    for ei in exposureIndices:
        spaces.append(colorSpace("ARRI LogC3 Film (EI%d)" % ei, "ARRI/LogC3 Film",
                                 "ALEXA LogC3 at EI %d, ALEXA Wide Gamut 3, with the film-style matrix on the log values" % ei,
                                 [matrix(logCFilm, inverse=True)] + logAwgToAces(ei), "log"))
    for ei in exposureIndices:
        spaces.append(colorSpace("ARRI LogC3 Monochrome (EI%d)" % ei, "ARRI/LogC3 Monochrome",
                                 "ALEXA LogC3 at EI %d of ALEXA Wide Gamut 3 luminance in all three channels" % ei,
                                 logAwgToAces(ei), "log"))
    for ei in exposureIndices:
        spaces.append(colorSpace("ARRI LogC3 Camera Native (EI%d)" % ei, "ARRI/LogC3 Camera Native",
                                 "ALEXA LogC3 at EI %d of camera-native RGB, its primaries taken as ALEXA Wide Gamut 3" % ei,
                                 logAwgToAces(ei), "log"))
    spaces += [
        colorSpace("ARRI Video Rec.709", "ARRI/Video",
                   "The decoder's Rec.709 video: Rec.709 primaries, highlight shoulder, BT.709 camera curve "
                   "(decoded here without the shoulder)", videoToAces(rec709Offset, awgToRec709), "sdr-video"),
        colorSpace("ARRI Video P3-DCI", "ARRI/Video",
                   "The decoder's P3 video: P3 primaries with the DCI white, highlight shoulder, BT.709 camera curve",
                   videoToAces(rec709Offset, awgToP3Dci), "sdr-video"),
        colorSpace("ARRI Video Rec.2020", "ARRI/Video",
                   "The decoder's Rec.2020 video: Rec.2020 primaries, highlight shoulder, BT.2020 camera curve",
                   videoToAces(rec2020Offset, awgToRec2020), "sdr-video"),
        colorSpace("ARRI Video Monochrome", "ARRI/Video",
                   "The decoder's monochrome video: luminance with the highlight shoulder and the BT.709 camera curve",
                   videoToAces(rec709Offset, awgToRec709), "sdr-video"),
        colorSpace("Raw", "Utility", "Data: never colour converted", [], "data", isData=True),
    ]
    return spaces


def displaySpace(name, description, style):
    return "\n".join(["  - !<ColorSpace>",
                      "    name: " + name,
                      "    family: Display",
                      "    equalitygroup: \"\"",
                      "    bitdepth: 32f",
                      "    description: " + quoted(description),
                      "    isdata: false",
                      "    encoding: sdr-video",
                      "    allocation: uniform",
                      "    from_display_reference: " + builtin(style)])


displays = [
    ("Rec.1886 Rec.709 - Display", "Rec.709 primaries, BT.1886 (gamma 2.4)", "DISPLAY - CIE-XYZ-D65_to_REC.1886-REC.709",
     "ACES 1.0 - SDR Video"),
    ("sRGB - Display", "sRGB primaries, the sRGB piecewise curve", "DISPLAY - CIE-XYZ-D65_to_sRGB", "ACES 1.0 - SDR Video"),
    ("P3-D65 - Display", "P3 primaries, D65 white, gamma 2.6", "DISPLAY - CIE-XYZ-D65_to_G2.6-P3-D65",
     "ACES 1.0 - SDR Cinema"),
    ("P3-D60 - Display", "P3 primaries, D60 white (Bradford), gamma 2.6", "DISPLAY - CIE-XYZ-D65_to_G2.6-P3-D60-BFD",
     "ACES 1.0 - SDR Cinema"),
]

viewTransforms = [
    ("Un-tone-mapped", "Scene light shown as it is: no tone mapping, clipped by the display",
     "UTILITY - ACES-AP0_to_CIE-XYZ-D65_BFD"),
    ("ACES 1.0 - SDR Video", "The ACES 1.0 output transform for SDR video, 100 nits",
     "ACES-OUTPUT - ACES2065-1_to_CIE-XYZ-D65 - SDR-VIDEO_1.0"),
    ("ACES 1.0 - SDR Cinema", "The ACES 1.0 output transform for SDR cinema, 48 nits",
     "ACES-OUTPUT - ACES2065-1_to_CIE-XYZ-D65 - SDR-CINEMA_1.0"),
]


def config():
    out = ["ocio_profile_version: 2.1",
           "",
           "environment:",
           "  {}",
           "search_path: \"\"",
           "strictparsing: true",
           "luma: [0.2126, 0.7152, 0.0722]",
           "name: ari",
           "description: |",
           "  The colour spaces of ari and the io_ari reader, by the names their files are tagged with,",
           "  and ACES 1.0 output transforms for review. Built-in transforms, matrices and camera log",
           "  curves only: no files to find. Written by share/ari/writeConfig.py.",
           "",
           "roles:",
           "  aces_interchange: ACES2065-1",
           "  cie_xyz_d65_interchange: CIE-XYZ-D65",
           "  color_picking: ACEScct",
           "  color_timing: ACEScct",
           "  compositing_log: ACEScct",
           "  data: Raw",
           "  default: ACES2065-1",
           "  matte_paint: ACEScct",
           "  reference: ACES2065-1",
           "  rendering: ACEScg",
           "  scene_linear: ACEScg",
           "  texture_paint: ACEScct",
           "",
           "file_rules:",
           "  - !<Rule> {name: Default, colorspace: default}",
           "",
           "displays:"]
    for name, _, _, aces in displays:
        out += ["  %s:" % name,
                "    - !<View> {name: %s, view_transform: %s, display_colorspace: %s}" % (aces, aces, name),
                "    - !<View> {name: Un-tone-mapped, view_transform: Un-tone-mapped, display_colorspace: %s}" % name]
    out += ["",
            "active_displays: []",
            "active_views: []",
            "",
            # Display-referred files (the decoder's P3 gamma 2.6 spaces) come back to the scene
            # without a tone mapping, as the decoder rendered them.
            "default_view_transform: Un-tone-mapped",
            "",
            "view_transforms:"]
    for name, description, style in viewTransforms:
        out += ["  - !<ViewTransform>",
                "    name: " + name,
                "    description: " + quoted(description),
                "    from_scene_reference: " + builtin(style)]
    out += ["", "display_colorspaces:"]
    out += [displaySpace(name, description, style) for name, description, style, _ in displays]
    out += ["", "colorspaces:"]
    out += sceneSpaces()
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    (pathlib.Path(__file__).parent / "config.ocio").write_text(config())
