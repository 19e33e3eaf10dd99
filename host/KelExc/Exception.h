#pragma once
// Base of every exception the host framework throws. The message is built with `<<`, so callers
// can stream numbers and texts into it before throwing it by value.
#include <concepts>
#include <exception>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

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
    void append(const T& value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        text_ += out.str();
    }

    const char* what() const noexcept override;
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// `throw IOException() << "what: " << value;` must throw the derived type, so `<<` hands back the
// exception as the type it was given (a member returning Exception& would slice it).
template <class E, class T>
    requires std::derived_from<std::remove_cvref_t<E>, Exception>
E&& operator<<(E&& exception, const T& value)
{
    exception.append(value);
    return std::forward<E>(exception);
}

} // namespace KelExc
