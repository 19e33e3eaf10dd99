/*
 * Pairs a name with a value of one type behind a common base, so that one list can hold values of
 * different types. Code that has only the base pointer gets the value back with a dynamic_cast to
 * the typed class, which gives null when the stored type differs. The name is fixed at
 * construction, while the value can be replaced in place.
 */
#pragma once
// Named, typed values attached to a frame buffer.
#include <cstdint>
#include <memory>
#include <string>

#include "KelExc/Export.h"
#include "KelMath/Mat44.h"

namespace KelFB {

class KEL_API FBAttribute {
public:
    explicit FBAttribute(std::string name) : name_(std::move(name)) {}
    virtual ~FBAttribute();
    const std::string& name() const noexcept { return name_; }
    // Copies through the base pointer without losing the value's type; the caller owns the result.
    virtual std::unique_ptr<FBAttribute> clone() const = 0;

private:
    std::string name_;
};

// T is one of int, float, std::uint64_t, std::string (any bytes, explicit length) and
// KelMath::Mat44<float>.
template <class T>
class KEL_API TypedFBAttribute final : public FBAttribute {
public:
    TypedFBAttribute(std::string name, T value) : FBAttribute(std::move(name)), value_(std::move(value)) {}
    const T& value() const noexcept { return value_; }
    void setValue(T value) { value_ = std::move(value); }
    std::unique_ptr<FBAttribute> clone() const override { return std::make_unique<TypedFBAttribute>(*this); }

private:
    T value_;
};

using IntAttribute = TypedFBAttribute<int>;
using FloatAttribute = TypedFBAttribute<float>;
using UInt64Attribute = TypedFBAttribute<std::uint64_t>;
using StringAttribute = TypedFBAttribute<std::string>;
using MatrixAttribute = TypedFBAttribute<KelMath::Mat44<float>>;

// Instantiated once, in libKelFB.
extern template class TypedFBAttribute<int>;
extern template class TypedFBAttribute<float>;
extern template class TypedFBAttribute<std::uint64_t>;
extern template class TypedFBAttribute<std::string>;
extern template class TypedFBAttribute<KelMath::Mat44<float>>;

} // namespace KelFB
