/*
 * One thread waits on wake_ for a request in next_. start replaces any pending request and raises
 * stale_, which makes a running filterRowsByPattern give up. run takes the newest request, clears
 * stale_, and posts each finished result to the task queue. There the result is delivered only if
 * its generation still equals generation_.
 */
#include "app/pattern_search_worker.h"

#include "app/gui_task_queue.h"

namespace qm318 {

PatternSearchWorker::PatternSearchWorker(GuiTaskQueue* tasks,
                                         std::function<void(PatternSearchResult)> found)
    : tasks_(tasks), found_(std::move(found)), thread_([this] { run(); }) {}

PatternSearchWorker::~PatternSearchWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        next_.reset();
    }
    // Raising stale_ ends a search in progress, so the thread reaches the wait, sees stopping_ and
    // can be joined.
    stale_ = true;
    wake_.notify_one();
    thread_.join();
}

void PatternSearchWorker::start(WeaponTablePtr table, SearchType type, std::string patternGbk) {
    const unsigned generation = ++generation_;
    {
        std::lock_guard lock(mutex_);
        next_ = Request{std::move(table), type, std::move(patternGbk), generation};
        stale_ = true;  // the search in progress, if any, stops between two rows
    }
    wake_.notify_one();
}

void PatternSearchWorker::cancel() {
    // A cancel sends no notification: the thread either stops its search or stays waiting with
    // nothing queued.
    ++generation_;
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        stale_ = true;
    }
}

void PatternSearchWorker::run() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || next_.has_value(); });
            if (stopping_) return;
            request = std::move(*next_);
            next_.reset();
            stale_ = false;
        }
        PatternSearchResult result =
            filterRowsByPattern(request.table, request.type, request.patternGbk, &stale_);
        // A search stopped by stale_ posts nothing.
        if (result.cancelled) continue;
        tasks_->post([this, generation = request.generation, result = std::move(result)]() mutable {
            // A result that a newer search or a cancel overtook on its way is dropped.
            if (generation != generation_) return;
            found_(std::move(result));
        });
    }
}

}  // namespace qm318
