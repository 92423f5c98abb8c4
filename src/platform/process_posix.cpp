#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

extern char** environ;

namespace qm318 {
namespace {

// The current environment with the extra "NAME=value" entries put in, replacing any entry of the
// same name; nothing when an extra entry has no name.
std::optional<std::vector<std::string>> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    for (const std::string& entry : extra) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0) return std::nullopt;
        const std::string_view prefix(entry.data(), equals + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(prefix); });
        environment.push_back(entry);
    }
    return environment;
}

// The zero-terminated pointer array that exec-style calls take; it points into strings.
std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings) {
        pointers.push_back(const_cast<char*>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts argv[0] with its standard streams on /dev/null, all signals unblocked and at their
// default actions (so a signal this process ignores stays deliverable to the child); -1 when it
// cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t none;
    sigset_t all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    const bool prepared =
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        ::posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        ::posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) ==
            0;
    pid_t pid = -1;
    const std::vector<char*> arguments = pointersTo(argv);
    const std::vector<char*> variables = pointersTo(environment);
    // posix_spawnp reports a program that cannot be run as an error here rather than as an exit
    // status of the child, so a missing program is told apart from one that exits with 127.
    if (!prepared || ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, arguments.data(),
                                    variables.data()) != 0) {
        pid = -1;
    }
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

int runAndWait(const std::vector<std::string>& argv,
               const std::vector<std::string>& extraEnvironment) {
    if (argv.empty() || argv.front().empty()) return -1;
    const std::optional<std::vector<std::string>> environment = mergedEnvironment(extraEnvironment);
    if (!environment) return -1;
    const pid_t pid = spawn(argv, *environment);
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qm318
