// reminder_element.cpp - reading the reminder element of a task document.
#include "reminder/reminder_element.h"

#include "common/xml_document.h"

namespace bravik::reminder {

std::optional<taskdoc::Reminder> loadReminderElement(const std::string& taskPath) {
    const xml::XmlDocument document = xml::XmlDocument::load(taskPath);
    if (const auto element = document.selectSingleElement("./task/reminder")) {
        return taskdoc::readReminder(*element);
    }
    return std::nullopt;
}

}  // namespace bravik::reminder
