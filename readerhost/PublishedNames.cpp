/*
 * Splits a reader's published list into names, keeping their order.
 */
#include "readerhost/PublishedNames.h"

#include <algorithm>

#include "KelFB/FrameBufferIO.h"

namespace readerhost {

std::vector<std::string> publishedNames(const KelFB::FrameBufferIO& reader, const std::string& listSetting)
{
    const std::string list = reader.getStringAttribute(listSetting);
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        // For the last name find gives npos, which min turns into the list's end; start then
        // passes the end and stops the loop.
        const std::size_t end = std::min(list.find(", ", start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    return names;
}

} // namespace readerhost
