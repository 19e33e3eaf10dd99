#include "KelFB/IOException.h"

namespace KelFB {

// Out of line so that the vtable and type info have one home in libKelFB.
IOException::~IOException() = default;

} // namespace KelFB
