// schedule_arguments.cpp - schedules from the command line.
#include "ctl/schedule_arguments.h"

namespace bravik::ctl {

taskdoc::Schedule parseSchedule(std::string_view text) {
    try {
        return editing::parseScheduleText(text);
    } catch (const editing::BadScheduleWord& error) {
        throw BadArguments(error.what());
    }
}

}  // namespace bravik::ctl
