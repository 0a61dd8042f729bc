// reminder_element.h - the alarm settings of the task document that a run names.
#pragma once

#include <optional>
#include <string>

#include "taskdoc/task_document.h"

namespace bravik::reminder {

// Loads the task document at taskPath and reads its "./task/reminder" element; none when the
// document has no such element, which is no error. Throws the faults of xml::XmlDocument::load
// for a document that cannot be read or is not well-formed. Only the settings are kept: the
// document is not read again during the run.
std::optional<taskdoc::Reminder> loadReminderElement(const std::string& taskPath);

}  // namespace bravik::reminder
