// xml_walk.h - walking a pugixml tree in document order by links, shared by the XML input checks
// and the document model. Only the XML service's own sources include it.
#pragma once

#include <cstddef>

#include <pugixml.hpp>

namespace bravik::xml::detail {

// The next node after node in document order that lies below top, or an empty node; children
// are visited only when descend. A walk by links, not by recursion, so that no depth of nesting
// can exhaust the stack.
inline pugi::xml_node nextBelow(const pugi::xml_node& node, const pugi::xml_node& top, bool descend,
                                std::size_t& depth) {
    if (descend && node.first_child()) {
        ++depth;
        return node.first_child();
    }
    for (pugi::xml_node current = node; current && current != top; current = current.parent()) {
        if (current.next_sibling()) {
            return current.next_sibling();
        }
        --depth;
    }
    return {};
}

}  // namespace bravik::xml::detail
