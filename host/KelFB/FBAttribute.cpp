#include "KelFB/FBAttribute.h"

namespace KelFB {

FBAttribute::~FBAttribute() = default;

// The value types attributes may hold are instantiated here once, so hosts and plug-ins share
// one vtable and one type info per type and dynamic_cast agrees across libraries.
template class TypedFBAttribute<int>;
template class TypedFBAttribute<float>;
template class TypedFBAttribute<std::uint64_t>;
template class TypedFBAttribute<std::string>;
template class TypedFBAttribute<KelMath::Mat44<float>>;

} // namespace KelFB
