// A bare X server (xvfb-run, no window manager) made to look like a desktop
// session to the framework's windows. The framework looks some window-manager
// atoms up "if they exist" and, on a server that has never seen them, its first
// top-level window dies of BadAtom. Interning the atoms and keeping one connection
// open (so that the server does not reset and forget them) gives windows the
// server they expect. Include after the framework's headers: Xlib's macros clash
// with them.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>

namespace platform::x11 {

// False without DISPLAY or when the server cannot be reached.
inline bool prepareBareXServer()
{
    if (std::getenv("DISPLAY") == nullptr)
        return false;
    static Display* keeper = XOpenDisplay(nullptr);
    if (keeper == nullptr)
        return false;
    const char* atoms[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_ALLOWED_ACTIONS",
        "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
    };
    for (const char* name : atoms)
        XInternAtom(keeper, name, False);
    XSync(keeper, False);
    return true;
}

} // namespace platform::x11
