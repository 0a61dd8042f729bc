// user_folders.h - where the user's data, documents, templates and runtime files live.
#pragma once

#include <string>

namespace bravik::platform {

enum class Create { No, IfMissing };

// $XDG_DATA_HOME, default ~/.local/share.
std::string applicationDataFolder(Create create = Create::No);
// $XDG_STATE_HOME, default ~/.local/state.
std::string stateFolder(Create create = Create::No);
// $XDG_CONFIG_HOME, default ~/.config.
std::string configFolder(Create create = Create::No);
// XDG_DOCUMENTS_DIR of user-dirs.dirs, default ~/Documents.
std::string documentsFolder(Create create = Create::No);
// XDG_TEMPLATES_DIR of user-dirs.dirs; empty when it is not set or names the home folder itself
// (which is how user-dirs.dirs switches a folder off).
std::string templatesFolder(Create create = Create::No);
// $TMPDIR, default /tmp.
std::string temporaryFolder();
// $XDG_RUNTIME_DIR/bravik, default /tmp/bravik-$UID; created with mode 0700.
std::string runtimeFolder();
// The device's own sound folder.
std::string systemSoundsFolder();
// The running program's file, from /proc/self/exe.
std::string modulePath();

}  // namespace bravik::platform
