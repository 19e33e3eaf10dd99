#pragma once
// What a reader throws when a file cannot be read or decoded.
#include "KelExc/Exception.h"

namespace KelFB {

class KEL_API IOException : public KelExc::Exception {
public:
    using KelExc::Exception::Exception;
    ~IOException() override;
};

} // namespace KelFB
