#pragma once
#include <string>

namespace x11test {

// Sends the window manager's close request to the top-level window of that name on the display
// (with that authority file, if any), as a close button does. Returns an error message, empty
// on success.
std::string closeWindow(const std::string& display, const std::string& auth,
                        const std::string& name);

}  // namespace x11test
