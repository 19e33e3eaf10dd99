#pragma once
// Base of every exception the host framework throws. The message is built with `<<`, so callers
// can stream numbers and texts into it before throwing it by value.
#include <exception>
#include <sstream>
#include <string>

#include "KelExc/Export.h"

namespace KelExc {

class KEL_API Exception : public std::exception {
public:
    explicit Exception(std::string text = {});
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    // Appends to the message; formatting ignores the process locale.
    template <class T>
    Exception& operator<<(const T& value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        text_ += out.str();
        return *this;
    }

    const char* what() const noexcept override;
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

} // namespace KelExc
