// messages.h - the reminder's numbered messages with their inserts.
#pragma once

#include <string>
#include <vector>

#include "common/message_format.h"

namespace bravik::reminder {

// The string id of the installed resource module, formatted with inserts; the unformatted text
// when it does not fit them, so that a bad translation still says something.
std::string formatResource(unsigned id, const std::vector<resources::MessageInsert>& inserts);

// The display text of the exception being handled: a fault's own text, or "Unexpected error."
// for anything else. Call it only inside a catch block.
std::string currentFailureText();

// Whether a text is empty or holds nothing but spaces.
bool isBlank(std::string_view text);

}  // namespace bravik::reminder
