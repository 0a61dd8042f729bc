// user_account.cpp - user accounts from the account database (passwd, through NSS).
#include "platform/user_account.h"

#include <pwd.h>
#include <unistd.h>

namespace bravik::platform {

std::string userName() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

bool isUserName(std::string_view name) {
    return !name.empty() && getpwnam(std::string(name).c_str()) != nullptr;
}

}  // namespace bravik::platform
