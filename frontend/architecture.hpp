#pragma once
#include <string>

namespace frontend {

// The processor family the system reports: "ARM" for any ARM, "x86" and "x64" for Intel-style
// processors, otherwise the machine name as the kernel gives it.
std::string processorArchitecture();

// The same naming applied to a kernel machine name (as `uname -m` prints it).
std::string architectureOfMachine(const std::string& machine);

}  // namespace frontend
