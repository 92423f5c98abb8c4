/*
 * Folds three load stages into one count that never goes back. Each stage contributes at most
 * partBytes_, the file size but at least 1, and total_ is two or three of those. Each stage method
 * raises its own share with max, so a smaller later report never lowers it. Every update calls
 * report(), which keeps the sum one below total_ until finished().
 */
#include "loader/whole_load_progress.h"

#include <algorithm>

namespace qm318 {
namespace {

std::uint64_t share(std::uint64_t part, std::uint64_t done, std::uint64_t inAll) {
    // An empty whole counts as complete. Otherwise, for example, part 1000 with done 250 of 400
    // gives 625; done is clamped so the share never passes part.
    if (inAll == 0) return part;
    return std::uint64_t(double(part) * double(std::min(done, inAll)) / double(inAll));
}

}  // namespace

WholeLoadProgress::WholeLoadProgress(Report report, std::uint64_t fileBytes, bool rewritesFile)
    : report_(std::move(report)),
      partBytes_(std::max<std::uint64_t>(fileBytes, 1)),
      total_(partBytes_ * (rewritesFile ? 3 : 2)) {}

void WholeLoadProgress::read(std::uint64_t bytesSoFar) {
    read_ = std::max(read_, std::min(bytesSoFar, partBytes_));
    report();
}

void WholeLoadProgress::cut(std::size_t rowsDone, std::size_t rows) {
    cut_ = std::max(cut_, share(partBytes_, rowsDone, rows));
    report();
}

void WholeLoadProgress::rewritten(std::uint64_t bytesWritten, std::uint64_t bytesInAll) {
    // Without a rewrite stage, total_ is two parts, and rewrite progress is ignored.
    if (total_ == 2 * partBytes_) return;
    rewritten_ = std::max(rewritten_, share(partBytes_, bytesWritten, bytesInAll));
    report();
}

void WholeLoadProgress::finished() {
    finished_ = true;
    report();
}

void WholeLoadProgress::report() {
    if (!report_) return;
    // Full only once finished: the last part's count may be complete a moment before its work.
    const std::uint64_t done = finished_ ? total_ : std::min(read_ + cut_ + rewritten_, total_ - 1);
    report_(std::size_t(done), std::size_t(total_));
}

}  // namespace qm318
