// task_map.cpp - the earliest time any loaded task fires.
#include "scheduler/task_map.h"

#include "taskdoc/occurrence.h"

namespace bravik::scheduler {

using taskdoc::kNever;
using taskdoc::nextOccurrence;
using taskdoc::TimeValue;

TimeValue earliestOccurrence(const TaskMap& tasks, TimeValue bound) {
    TimeValue best = kNever;
    for (const auto& [name, task] : tasks) {
        best = std::min(best, nextOccurrence(*task, bound));
    }
    return best;
}

}  // namespace bravik::scheduler
