#pragma once
// A 4x4 matrix stored row by row.
#include <array>
#include <cstddef>

#include "KelExc/Export.h"

namespace KelMath {

// Exported so that attributes holding a matrix have one type identity across libraries.
template <class T>
struct KEL_API Mat44 {
    std::array<T, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Mat44() = default;
    explicit Mat44(const std::array<T, 16>& rowMajor) : m(rowMajor) {}
    explicit Mat44(const T* rowMajor)
    {
        for (std::size_t i = 0; i < 16; ++i) m[i] = rowMajor[i];
    }

    T& operator()(std::size_t row, std::size_t col) { return m[row * 4 + col]; }
    const T& operator()(std::size_t row, std::size_t col) const { return m[row * 4 + col]; }
    bool operator==(const Mat44&) const = default;
};

} // namespace KelMath
