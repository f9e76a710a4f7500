// Speaks to the X server from a test as a window manager would. Kept apart from the tests:
// the X headers define names (None, Window, Status) that clash with other headers.
#include "x11_close.hpp"

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>

namespace x11test {

std::string closeWindow(const std::string& display, const std::string& auth,
                        const std::string& name) {
    if (!auth.empty()) ::setenv("XAUTHORITY", auth.c_str(), 1);
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return "cannot open the display " + display;
    std::function<::Window(::Window)> find = [&](::Window w) -> ::Window {
        char* title = nullptr;
        if (XFetchName(d, w, &title) && title) {
            bool match = name == title;
            XFree(title);
            if (match) return w;
        }
        ::Window root, parent, *kids = nullptr;
        unsigned int n = 0;
        ::Window found = 0;
        if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
            for (unsigned int i = 0; i < n && !found; ++i) found = find(kids[i]);
            if (kids) XFree(kids);
        }
        return found;
    };
    ::Window w = find(DefaultRootWindow(d));
    std::string error;
    if (!w) {
        error = "no window named " + name;
    } else {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        if (!XSendEvent(d, w, False, NoEventMask, &ev)) error = "the close request was not sent";
        XFlush(d);
    }
    XCloseDisplay(d);
    return error;
}

}  // namespace x11test
