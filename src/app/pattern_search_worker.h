#pragma once
// Runs the window's pattern searches on a thread of their own, so that a pattern that backtracks
// badly never holds up the window. Only the newest search counts: starting one cancels the search
// in progress, and a result reaches the window only when its search ran to the end and no newer
// one was started meanwhile.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "browse/pattern_search.h"

namespace qm318 {

class GuiTaskQueue;

// The owner keeps the task queue alive for as long as the worker lives.
class PatternSearchWorker {
public:
    // found runs on the GUI thread with each complete result of the newest search.
    PatternSearchWorker(GuiTaskQueue* tasks, std::function<void(PatternSearchResult)> found);
    ~PatternSearchWorker();
    PatternSearchWorker(const PatternSearchWorker&) = delete;
    PatternSearchWorker& operator=(const PatternSearchWorker&) = delete;

    void start(WeaponTablePtr table, SearchType type, std::string patternGbk);
    // The search in progress, if any, gives no result.
    void cancel();

private:
    struct Request {
        WeaponTablePtr table;
        SearchType type = SearchType::Name;
        std::string patternGbk;
        unsigned generation = 0;
    };
    void run();

    GuiTaskQueue* tasks_;
    std::function<void(PatternSearchResult)> found_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> next_;
    bool stopping_ = false;
    // Bumped by every start and cancel; a search whose generation is no longer the newest stops.
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> stale_{false};
    std::thread thread_;
};

}  // namespace qm318
