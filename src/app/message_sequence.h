#pragma once
// Shows messages one at a time, in the order their places were taken, while the work that
// produces them finishes in any order: a message waits until every earlier one has been shown and
// closed.

#include <functional>
#include <map>

namespace qm318 {

class MessageSequence {
public:
    // Takes the next place in the order.
    int reserve() { return reserved_++; }
    // Gives a place its message: a call that shows it and returns when it is closed. Shows it,
    // and any ready ones after it, once the places before it are done.
    void fill(int place, std::function<void()> show);

private:
    int reserved_ = 0;
    int next_ = 0;
    bool showing_ = false;  // a message box is open; a message that arrives meanwhile waits
    std::map<int, std::function<void()>> ready_;
};

}  // namespace qm318
