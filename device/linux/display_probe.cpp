// display_probe.cpp - connecting to the X server and the Wayland compositor once, to see whether
// they answer.
#include "device/display_probe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace bravik::device {
namespace {

// Finds out whether an X server or a Wayland compositor accepts a connection by opening one and
// closing it again. probeDisplays tries both, whatever the first one says, and the two try
// functions return an empty string for success or a reason for failure. The reasons are gathered
// on the way and handed out only when neither display answers. A variable set to an empty string
// is treated like one that isn't set.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Empty when the X display accepts us, else why not.
std::string tryX11(const char* display) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display, &screen);
    // xcb_connect reports failure through this call and not by a null pointer; it has to come
    // before the disconnect, which frees the object.
    const int error = xcb_connection_has_error(connection);
    // A failed connection is still an object that must be freed.
    xcb_disconnect(connection);
    if (error == 0) {
        return {};
    }
    return std::string("DISPLAY=") + display + " refuses the connection (xcb error " +
           std::to_string(error) + ")";
}

// Empty when the compositor's socket accepts a connection, else why not.
std::string tryWayland(const char* name) {
    std::string path = name;
    // An absolute name is used as it is; "wayland-0" with a runtime folder of /run/user/1000
    // becomes /run/user/1000/wayland-0. front() needs a name that isn't empty, which variable()
    // ensures.
    if (path.front() != '/') {
        const char* runtime = variable("XDG_RUNTIME_DIR");
        if (!runtime) {
            return std::string("WAYLAND_DISPLAY=") + name + " without XDG_RUNTIME_DIR";
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path exactly as long as the array is refused too, because the copy below includes the
    // terminating null.
    if (path.size() >= sizeof address.sun_path) {
        return std::string("WAYLAND_DISPLAY=") + name + ": the path is too long";
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("WAYLAND_DISPLAY=") + name + ": " + std::strerror(errno);
    }
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved at once, since close may change errno.
    const int error = errno;
    close(fd);
    if (result == 0) {
        return {};
    }
    return std::string("WAYLAND_DISPLAY=") + name + ": " + std::strerror(error);
}

}  // namespace

ReachableDisplays probeDisplays() {
    ReachableDisplays displays;
    std::string failures;
    const auto note = [&failures](const std::string& failure) {
        if (!failure.empty()) {
            failures += (failures.empty() ? "" : "; ") + failure;
        }
    };
    if (const char* display = variable("DISPLAY")) {
        const std::string failure = tryX11(display);
        displays.x11 = failure.empty();
        note(failure);
    } else {
        note("DISPLAY is not set");
    }
    if (const char* wayland = variable("WAYLAND_DISPLAY")) {
        const std::string failure = tryWayland(wayland);
        displays.wayland = failure.empty();
        note(failure);
    } else {
        note("WAYLAND_DISPLAY is not set");
    }
    // One reachable display is enough, so the other's failure is then dropped.
    if (!displays.x11 && !displays.wayland) {
        displays.failure = failures;
    }
    return displays;
}

}  // namespace bravik::device
