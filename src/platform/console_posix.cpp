/*
 * On POSIX the streams need no preparation; a truncated mapped file raises SIGBUS, whose handler
 * prints the stored message and exits with the stored status.
 */
#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace qm318 {
namespace {

const char* truncationMessage = "";
int truncationExitStatus = 2;

extern "C" void onBusError(int) {
    // Only write and _exit here: they are safe in a signal handler.
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, truncationMessage, std::strlen(truncationMessage));
    ::_exit(truncationExitStatus);
}

}  // namespace

void prepareStandardStreams() {}

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void endOnTruncatedMappedFile(const char* message, int exitStatus) {
    truncationMessage = message;
    truncationExitStatus = exitStatus;
    struct sigaction action {};
    action.sa_handler = onBusError;
    ::sigaction(SIGBUS, &action, nullptr);
}

}  // namespace qm318
