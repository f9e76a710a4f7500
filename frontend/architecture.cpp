/*
 * Turns the kernel's machine name into a processor family name, passing unrecognised names
 * through.
 */
#include "frontend/architecture.hpp"

#include <sys/utsname.h>

namespace frontend {

std::string architectureOfMachine(const std::string& machine) {
    // rfind with position 0 tests only the start, so "armv7l" matches.
    if (machine.rfind("arm", 0) == 0 || machine.rfind("aarch64", 0) == 0) return "ARM";
    // Accepts i386 to i686.
    if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0 &&
        machine[1] >= '3' && machine[1] <= '6')
        return "x86";
    if (machine == "x86_64") return "x64";
    return machine;
}

std::string processorArchitecture() {
    utsname u{};
    if (::uname(&u) != 0) return "unknown";
    return architectureOfMachine(u.machine);
}

}  // namespace frontend
