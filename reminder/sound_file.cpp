// sound_file.cpp - checking a sound file before the player gets it.
#include "reminder/sound_file.h"

#include <locale.h>
#include <string.h>

#include <cerrno>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/locale.h"
#include "common/resource_module.h"
#include "resources/reminder_ids.h"

namespace bravik::reminder {
namespace {

namespace ids = resources::ids::reminder;

// The reasons a sound file is refused for, in the resources so that a satellite translates them
// on a system without the language's locale.
struct Reason {
    int error;
    unsigned stringId;
};
constexpr Reason kReasons[] = {
    {ENOENT, ids::kNoSuchFile},  {EACCES, ids::kAccessDenied}, {EISDIR, ids::kIsAFolder},
    {ENOTDIR, ids::kNotAFolder}, {ELOOP, ids::kTooManyLinks},  {ENAMETOOLONG, ids::kNameTooLong},
};

std::string systemText(int error) {
    const resources::ResourceModule* module = resources::ResourceModule::current();
    if (module) {
        if (const auto name = locale::localeForLanguage(module->languageId())) {
            const locale_t messages = newlocale(LC_MESSAGES_MASK, (*name + ".UTF-8").c_str(), {});
            if (messages) {
                std::string text = strerror_l(error, messages);
                freelocale(messages);
                return text;
            }
        }
    }
    return faults::faultText(faults::W32Fault::fromSystemError(error));
}

}  // namespace

std::string systemErrorReason(int error) {
    for (const Reason& reason : kReasons) {
        if (reason.error == error) {
            return resources::loadString(reason.stringId);
        }
    }
    return systemText(error);
}

void checkSoundFile(const std::string& path) {
    try {
        files::openRegularFile(path);
    } catch (const files::RefusedFile& refused) {
        // A folder is EISDIR; anything else that is not a regular file has no errno of its own.
        const std::string reason = refused.systemError() == EISDIR
                                       ? systemErrorReason(EISDIR)
                                       : resources::loadString(ids::kNotARegularFile);
        throw faults::FaultEx(path + ": " + reason, refused.code());
    } catch (const faults::W32Fault& failure) {
        throw faults::FaultEx(path + ": " + systemErrorReason(failure.systemError()),
                              failure.code());
    }
}

}  // namespace bravik::reminder
