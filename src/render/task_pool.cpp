#include "render/task_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace qm318 {
namespace {

// One call's tasks. Helpers that come to it after the last task was taken leave at once, so the
// caller's task function is only ever called for tasks taken while the caller still waits.
class TaskRun {
public:
    TaskRun(std::size_t count, const std::function<void(std::size_t)>& task)
        : task_(task), count_(count) {}

    void work() {
        for (std::size_t i; (i = next_.fetch_add(1)) < count_;) {
            if (!failed_) {
                try {
                    task_(i);
                } catch (...) {
                    const std::lock_guard lock(mutex_);
                    if (!failure_) failure_ = std::current_exception();
                    failed_ = true;
                }
            }
            const std::lock_guard lock(mutex_);
            if (++finished_ == count_) allFinished_.notify_all();
        }
    }

    void waitAndRethrow() {
        std::unique_lock lock(mutex_);
        allFinished_.wait(lock, [this] { return finished_ == count_; });
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    const std::function<void(std::size_t)>& task_;
    const std::size_t count_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable allFinished_;
    std::size_t finished_ = 0;
    std::exception_ptr failure_;
};

class WorkerPool {
public:
    // Asks `helpers` threads to join the run, starting threads while there are fewer.
    void invite(const std::shared_ptr<TaskRun>& run, unsigned helpers) {
        {
            const std::lock_guard lock(mutex_);
            while (workers_ < helpers) {
                try {
                    std::thread([this] { serve(); }).detach();
                } catch (const std::system_error&) {
                    break;  // the threads there are do the work
                }
                ++workers_;
            }
            for (unsigned i = 0; i < helpers; ++i)
                invitations_.push_back(run);
        }
        wake_.notify_all();
    }

private:
    [[noreturn]] void serve() {
        for (;;) {
            std::shared_ptr<TaskRun> run;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !invitations_.empty(); });
                run = std::move(invitations_.front());
                invitations_.pop_front();
            }
            run->work();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<TaskRun>> invitations_;
    unsigned workers_ = 0;
};

// Never destroyed: its threads wait for work until the process ends, and nothing joins them.
WorkerPool& pool() {
    static WorkerPool* const instance = new WorkerPool;
    return *instance;
}

}  // namespace

void runTasks(unsigned threads, std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    const auto run = std::make_shared<TaskRun>(count, task);
    const std::size_t workers = std::min<std::size_t>(threads, count);
    if (workers > 1) pool().invite(run, unsigned(workers - 1));
    run->work();
    run->waitAndRethrow();
}

}  // namespace qm318
