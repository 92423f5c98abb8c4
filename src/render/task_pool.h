#pragma once
// Helper threads the renderer keeps for the process's life, so that a frame neither starts threads
// nor waits for one that the system has not run yet: the calling thread works through the tasks
// too, and waits only for tasks another thread has taken.

#include <cstddef>
#include <functional>

namespace qm318 {

// Runs task(0) to task(count - 1), each once, on this thread and up to threads - 1 helpers. An
// exception a task throws is thrown here once every task taken has ended; tasks not yet begun
// then are skipped.
void runTasks(unsigned threads, std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace qm318
