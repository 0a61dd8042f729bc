// task_map.h - the loaded tasks in the order due tasks start, and the earliest time any of them
// fires.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "taskdoc/task.h"
#include "taskdoc/time_value.h"

namespace bravik::scheduler {

// Orders UTF-8 names as their UTF-16 forms compare code unit by code unit. The two orders differ
// only where a character above U+FFFF (a surrogate pair in UTF-16) meets one of U+E000..U+FFFF:
// in UTF-16 the pair sorts first. Their lead bytes (F0-F4 against EE-EF) are the only bytes that
// compare the other way round, so swapping those byte ranges and comparing bytes gives the order;
// text that is not UTF-8 still gets a strict total order.
struct CodeUnitLess {
    using is_transparent = void;

    static constexpr unsigned key(char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xF0 && byte <= 0xF7) {
            return byte - 2;  // F0-F7 to EE-F5
        }
        if (byte == 0xEE || byte == 0xEF) {
            return byte + 8;  // EE-EF to F6-F7
        }
        return byte;
    }

    constexpr bool operator()(std::string_view a, std::string_view b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return key(x) < key(y); });
    }
};

// The loaded tasks by name (the file name without ".task"), in the order due tasks start.
using TaskMap = std::map<std::string, std::shared_ptr<const taskdoc::Task>, CodeUnitLess>;

// The earliest result over the tasks; kNever for an empty map.
taskdoc::TimeValue earliestOccurrence(const TaskMap& tasks, taskdoc::TimeValue bound);

}  // namespace bravik::scheduler
