#include "platform/file_lease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace qm318 {
namespace {

struct Lease {
    int fd;
    char* area;
    std::size_t bytes;
};

// Recursive: a change made under holdLeasedBytesStill may end by letting its own lease go.
std::recursive_mutex leasesMutex;
std::vector<Lease> leases;  // those held, each on a mapping of its own
int breakPipe[2] = {-1, -1};

// The signal the system sends when a lease is to be broken: a real-time one, which no other part
// of the program uses and which is queued, one per broken lease.
int breakSignal() {
    return SIGRTMIN + 6;
}

// Hands the descriptor of the lease to break to the thread that serves the breaks.
void onBreak(int, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const int fd = info->si_fd;
    [[maybe_unused]] const ssize_t written = ::write(breakPipe[1], &fd, sizeof fd);
    errno = savedErrno;
}

// Puts a copy of the mapping's bytes in its place, in memory of the program's own: pages that
// are merely copied privately would still be taken away when the file is cut short, as POSIX
// wants for reads past a file's end. Readers on other threads see the same bytes throughout.
void replaceWithOwnCopy(char* area, std::size_t bytes) {
    void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return;
    ::madvise(copy, bytes, MADV_HUGEPAGE);
    std::memcpy(copy, area, bytes);
    if (::mremap(copy, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED, area) == MAP_FAILED) {
        ::munmap(copy, bytes);
    }
}

void serveBreaks() {
    for (;;) {
        int fd = -1;
        const ssize_t got = ::read(breakPipe[0], &fd, sizeof fd);
        if (got < 0 && errno == EINTR) continue;
        if (got != sizeof fd) return;
        const std::lock_guard lock(leasesMutex);
        const auto lease = std::find_if(leases.begin(), leases.end(),
                                        [fd](const Lease& held) { return held.fd == fd; });
        if (lease == leases.end()) continue;  // let go meanwhile
        replaceWithOwnCopy(lease->area, lease->bytes);
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
        leases.erase(lease);
    }
}

bool readyForBreaks() {
    static const bool ready = [] {
        if (::pipe2(breakPipe, O_CLOEXEC) != 0) return false;
        struct sigaction action {};
        action.sa_sigaction = onBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(breakSignal(), &action, nullptr) != 0) return false;
        std::thread(serveBreaks).detach();
        return true;
    }();
    return ready;
}

}  // namespace

bool holdFileLease(int fd, char* area, std::size_t bytes) {
    if (!readyForBreaks() || ::fcntl(fd, F_SETSIG, breakSignal()) != 0) return false;
    const std::lock_guard lock(leasesMutex);
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) return false;
    // The signal goes to the process, not to the thread that took the lease, which may end first.
    const f_owner_ex owner{F_OWNER_PID, ::getpid()};
    if (::fcntl(fd, F_SETOWN_EX, &owner) != 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    leases.push_back({fd, area, bytes});
    return true;
}

void holdLeasedBytesStill(const std::function<void()>& change) {
    const std::lock_guard lock(leasesMutex);
    change();
}

void releaseFileLease(const char* area) {
    const std::lock_guard lock(leasesMutex);
    const auto lease = std::find_if(leases.begin(), leases.end(),
                                    [area](const Lease& held) { return held.area == area; });
    if (lease == leases.end()) return;  // broken and let go already
    ::fcntl(lease->fd, F_SETLEASE, F_UNLCK);
    ::close(lease->fd);
    leases.erase(lease);
}

}  // namespace qm318
