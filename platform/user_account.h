// user_account.h - the user this process runs as, and the system's user accounts.
#pragma once

#include <string>
#include <string_view>

namespace bravik::platform {

// The name of the account of the process's real user; empty when the account database does not
// know it.
std::string userName();

// Whether the account database knows an account of that name.
bool isUserName(std::string_view name);

}  // namespace bravik::platform
