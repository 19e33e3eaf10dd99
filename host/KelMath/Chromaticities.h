#pragma once
// CIE xy chromaticities of three primaries and a white point.
#include "KelExc/Export.h"

namespace KelMath {

template <class T>
struct KEL_API Vec2 {
    T x{}, y{};
    bool operator==(const Vec2&) const = default;
};

template <class T>
struct KEL_API Chromaticities {
    Vec2<T> red, green, blue, white;

    Chromaticities() = default;
    Chromaticities(T rx, T ry, T gx, T gy, T bx, T by, T wx, T wy)
        : red{rx, ry}, green{gx, gy}, blue{bx, by}, white{wx, wy}
    {
    }
    bool operator==(const Chromaticities&) const = default;
};

} // namespace KelMath
