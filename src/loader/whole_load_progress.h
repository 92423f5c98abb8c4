#pragma once
// The window's load as one count of work, so that a progress bar moves over all of it and is full
// only when everything is done: the data file's bytes read, the rows cut, and the file rewritten
// by the converter when the load rewrites it. Each part counts as the file's size. Every part only
// grows, so the count never goes back.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qm318 {

class WholeLoadProgress {
public:
    using Report = std::function<void(std::size_t done, std::size_t total)>;
    WholeLoadProgress(Report report, std::uint64_t fileBytes, bool rewritesFile);

    void read(std::uint64_t bytesSoFar);
    void cut(std::size_t rowsDone, std::size_t rows);
    void rewritten(std::uint64_t bytesWritten, std::uint64_t bytesInAll);
    // The file needs no rewriting after all (its line breaks were all CR LF already).
    void noRewrite() { rewritten(1, 1); }
    void finished();

private:
    void report();

    Report report_;
    std::uint64_t partBytes_;
    std::uint64_t total_;
    std::uint64_t read_ = 0;
    std::uint64_t cut_ = 0;
    std::uint64_t rewritten_ = 0;
    bool finished_ = false;
};

}  // namespace qm318
