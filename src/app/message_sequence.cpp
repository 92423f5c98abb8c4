#include "app/message_sequence.h"

namespace qm318 {

void MessageSequence::fill(int place, std::function<void()> show) {
    ready_.emplace(place, std::move(show));
    // A modal box runs its own event loop, in which the next message may arrive: it is shown by
    // the loop below once the open box has been closed, not stacked on top of it.
    if (showing_) return;
    showing_ = true;
    for (auto it = ready_.find(next_); it != ready_.end(); it = ready_.find(next_)) {
        const std::function<void()> current = std::move(it->second);
        ready_.erase(it);
        ++next_;
        current();
    }
    showing_ = false;
}

}  // namespace qm318
