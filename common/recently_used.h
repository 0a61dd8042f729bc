// recently_used.h - a small cache that keeps the values of the last few keys used.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <list>
#include <utility>

namespace bravik {

// At most capacity values, the most recently used first; adding one more drops the least
// recently used. Lookups are linear, which is the fastest way for the few entries it is meant
// for (the locales a program formats in).
template <typename Key, typename Value>
class RecentlyUsed {
public:
    explicit RecentlyUsed(std::size_t capacity) : m_capacity(capacity) { assert(capacity > 0); }

    // The value of key, made by build(key) when it is not kept. The reference is valid until the
    // next call.
    template <typename Build>
    Value& get(const Key& key, Build build) {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&key](const auto& entry) { return entry.first == key; });
        if (found != m_entries.end()) {
            m_entries.splice(m_entries.begin(), m_entries, found);
        } else {
            m_entries.emplace_front(key, build(key));
            if (m_entries.size() > m_capacity) {
                m_entries.pop_back();
            }
        }
        return m_entries.front().second;
    }

    std::size_t size() const { return m_entries.size(); }

private:
    std::size_t m_capacity;
    std::list<std::pair<Key, Value>> m_entries;
};

}  // namespace bravik
