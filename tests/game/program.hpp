#pragma once
// Runs a shell command line (the real program, say) and collects what it prints.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace gametest {

// Returns the exit status, or 128 + the signal that ended the command.
inline int runCommand(const std::string& cmd, std::string& output) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    output.clear();
    while (fgets(buf, sizeof buf, p)) output += buf;
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace gametest
