#pragma once
// The colour of each sample of a Bayer mosaic: which of the three channels a position holds, and
// the phase that says it for any buffer cut from the raster. Shared by the renderer and by hosts
// that read the stored rows themselves (StoredRows).

namespace ArriRaw {

enum Channel { Red = 0, Green = 1, Blue = 2 };

// Bayer phase of a buffer: green where (x + y) & 1 == greenParity; the other samples of a row
// are red or blue, by the row's parity.
struct CfaPhase {
    int greenParity = 0;
    int rowColor[2] = {Red, Blue};

    bool isGreen(int x, int y) const noexcept { return ((x + y) & 1) == greenParity; }
    int colorAt(int x, int y) const noexcept { return isGreen(x, y) ? Green : rowColor[y & 1]; }
    // Phase of the same pattern seen from (dx, dy).
    CfaPhase shifted(int dx, int dy) const noexcept {
        CfaPhase p;
        p.greenParity = (greenParity + dx + dy) & 1;
        p.rowColor[0] = rowColor[dy & 1];
        p.rowColor[1] = rowColor[(dy + 1) & 1];
        return p;
    }
};

} // namespace ArriRaw
