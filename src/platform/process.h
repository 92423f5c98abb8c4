#pragma once
// Starting a program and waiting for it.

#include <string>
#include <vector>

namespace qm318 {

// Runs argv[0], looked up in PATH, with argv as its arguments and the current environment plus
// extraEnvironment ("NAME=value" entries, which add to or override the current ones). Its standard
// input and outputs are /dev/null. Waits for it without a time limit. Returns its exit status, or
// -1 when it could not be started (also for an empty argv or an entry without "=") or was ended
// by a signal.
// On Windows the texts are GBK and reach the program in UTF-16, each argument quoted so that the
// C runtime reads it back as given; the program is looked up as CreateProcessW looks it up (its
// own folder, the current folder, the system folders, then PATH, ".exe" added), a name of the
// environment overrides the same name in any letter case, the standard streams are NUL, no
// console window opens, and the whole exit code comes back. A program name with a quote in it
// cannot be run (-1).
int runAndWait(const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment = {});

}  // namespace qm318
