#include "loader/table_stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "loader/line_endings.h"
#include "loader/record_heads.h"
#include "loader/row_extraction.h"
#include "platform/regular_file.h"

namespace qm318 {
namespace {

// Where the first match that `matchEnd` finds in the file, beginning in [from, to), ends; read a
// window at a time. matchEnd gets a window and how many of its first bytes a match may begin in,
// and gives the offset right after the first match lying wholly in the window.
template <typename MatchEnd>
std::optional<std::uint64_t> findForward(const RegularFile& file, std::uint64_t size,
                                         std::uint64_t from, std::uint64_t to, MatchEnd matchEnd) {
    constexpr std::size_t kWindowBytes = std::size_t(64) << 10;
    constexpr std::size_t kOverlap = 16;  // longer than any match, which is thus seen whole
    std::string window(kWindowBytes, '\0');
    for (std::uint64_t at = from; at < std::min(to, size); at += kWindowBytes - kOverlap) {
        std::error_code error;
        const std::optional<std::size_t> got =
            file.readAt(at, window.data(),
                        std::size_t(std::min<std::uint64_t>(kWindowBytes, size - at)), error);
        if (!got || *got == 0) return std::nullopt;
        const std::string_view bytes(window.data(), *got);
        const std::size_t startLimit = std::size_t(std::min<std::uint64_t>(to - at, *got));
        if (const std::optional<std::size_t> end = matchEnd(bytes, startLimit)) return at + *end;
    }
    return std::nullopt;
}

std::optional<std::size_t> lineFeedEnd(std::string_view bytes, std::size_t startLimit) {
    const std::size_t at = bytes.substr(0, startLimit).find('\n');
    if (at == std::string_view::npos) return std::nullopt;
    return at + 1;
}

// A stretch of the file begins right after "\n(Weapon\n" or "\n(Weapon\r\n": a record head
// whatever the bytes before it, after which a character begins and the conversion reads afresh.
std::optional<std::size_t> headEnd(std::string_view bytes, std::size_t startLimit) {
    constexpr std::string_view kLineAndHead = "\n(Weapon";
    for (std::size_t at = bytes.find(kLineAndHead); at < startLimit;
         at = bytes.find(kLineAndHead, at + 1)) {
        const std::string_view after = bytes.substr(at + kLineAndHead.size());
        if (after.starts_with("\n")) return at + kLineAndHead.size() + 1;
        if (after.starts_with("\r\n")) return at + kLineAndHead.size() + 2;
    }
    return std::nullopt;
}

// Where each worker's stretch begins: the file's start, then the first head end found from each
// multiple of stretchBytes on (before the next one), so that stretches hold whole rows.
std::vector<std::uint64_t> stretchStarts(const RegularFile& file, std::uint64_t size,
                                         std::uint64_t stretchBytes) {
    std::vector<std::uint64_t> starts = {0};
    for (std::uint64_t at = stretchBytes; at < size; at += stretchBytes) {
        const std::optional<std::uint64_t> start =
            findForward(file, size, std::max(at, starts.back()), at + stretchBytes, headEnd);
        if (start && *start > starts.back() && *start < size) starts.push_back(*start);
    }
    return starts;
}

// Reads [begin, end) of the file piece by piece into a buffer, each piece after the bytes the
// caller kept of the last one.
class PieceReader {
public:
    PieceReader(const RegularFile& file, std::size_t pieceBytes)
        : file_(file), pieceBytes_(pieceBytes) {}

    void start(std::uint64_t begin, std::uint64_t end) {
        offset_ = begin;
        end_ = end;
        bytes_.resize(0);
    }
    // Reads the next piece: the bytes read (0 when the stretch or the file has ended), or
    // nothing on an error.
    std::optional<std::size_t> next() {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(pieceBytes_, end_ - offset_));
        kept_ = bytes_.size();
        if (want == 0) return 0;
        // Room for the sentinel record too; grown by half at a time when a line is long.
        const std::size_t needed = bytes_.size() + want + kSentinelRecord.size();
        if (bytes_.capacity() < needed) bytes_.reserve(std::max(needed, bytes_.capacity() * 3 / 2));
        std::error_code error;
        const std::optional<std::size_t> got =
            file_.readAt(offset_, bytes_.data() + bytes_.size(), want, error);
        if (!got) return std::nullopt;
        bytes_.resize(bytes_.size() + *got);
        offset_ += *got;
        return got;
    }
    bool atEnd() const { return offset_ == end_; }
    TextBuffer& bytes() { return bytes_; }
    // Where the bytes read by the last call to next begin.
    std::size_t justRead() const { return kept_; }
    // Keeps the bytes from `from` on, at the buffer's start.
    void keepFrom(std::size_t from) {
        if (from == 0) return;
        std::memmove(bytes_.data(), bytes_.data() + from, bytes_.size() - from);
        bytes_.resize(bytes_.size() - from);
    }

private:
    const RegularFile& file_;
    const std::size_t pieceBytes_;
    std::uint64_t offset_ = 0;
    std::uint64_t end_ = 0;
    TextBuffer bytes_;
    std::size_t kept_ = 0;
};

// The offset right after the last LF in bytes[from, size), or nothing.
std::optional<std::size_t> afterLastLineFeed(std::string_view bytes, std::size_t from) {
    const std::size_t at = bytes.substr(from).rfind('\n');
    if (at == std::string_view::npos) return std::nullopt;
    return from + at + 1;
}

// Whether [begin, end) of the file makes it one to load whole: unix2dos takes it for binary, or it
// holds a zero byte, where the table text ends (one right after a CR does not make unix2dos take
// the file for binary, yet the table stops there too). The stretch begins at the file's start or
// right after an LF. Each piece is checked up to its last LF, after which the reading of a CR and
// the byte after it starts afresh. Nothing when it cannot be read.
std::optional<bool> stretchIsBinary(const RegularFile& file, std::uint64_t begin, std::uint64_t end,
                                    std::size_t pieceBytes,
                                    const std::atomic<bool>& binaryElsewhere,
                                    std::atomic<std::uint64_t>& bytesRead,
                                    const std::function<void()>& report) {
    PieceReader reader(file, pieceBytes);
    reader.start(begin, end);
    for (;;) {
        const std::optional<std::size_t> got = reader.next();
        if (!got) return std::nullopt;
        bytesRead += *got;
        if (report) report();
        const bool atEnd = *got == 0 || reader.atEnd();
        const std::string_view bytes = reader.bytes().view();
        // The bytes kept from the last piece hold no LF.
        const std::size_t cut =
            atEnd ? bytes.size()
                  : afterLastLineFeed(bytes, reader.justRead()).value_or(std::size_t(0));
        const std::string_view checked = bytes.substr(0, cut);
        if (makesFileBinary(checked) || checked.find('\0') != std::string_view::npos) return true;
        if (atEnd) return false;
        if (binaryElsewhere) return true;
        reader.keepFrom(cut);
    }
}

// Whether unix2dos takes the file for binary, checked in two halves at once (split right after
// an LF) when there are two workers.
std::optional<bool> fileIsBinary(const RegularFile& file, std::uint64_t size,
                                 const RowStreamOptions& options,
                                 std::atomic<std::uint64_t>& bytesRead,
                                 const std::function<void()>& report) {
    std::atomic<bool> binary{false};
    const std::optional<std::uint64_t> middle =
        options.twoWorkers && size >= 2 * options.pieceBytes
            ? findForward(file, size, size / 2, size, lineFeedEnd)
            : std::nullopt;
    const std::uint64_t split = middle.value_or(size);
    std::optional<bool> secondHalf = false;
    std::thread second;
    if (split < size) {
        second = std::thread([&] {
            try {
                secondHalf =
                    stretchIsBinary(file, split, size, options.pieceBytes, binary, bytesRead, {});
            } catch (const std::bad_alloc&) {
                secondHalf = std::nullopt;
            }
            if (secondHalf != false) binary = true;
        });
    }
    std::optional<bool> firstHalf;
    try {
        firstHalf = stretchIsBinary(file, 0, split, options.pieceBytes, binary, bytesRead, report);
    } catch (const std::bad_alloc&) {
        firstHalf = std::nullopt;
    }
    if (firstHalf != false) binary = true;
    if (second.joinable()) second.join();
    if (!firstHalf || !secondHalf) return std::nullopt;
    return *firstHalf || *secondHalf;
}

// One worker's cutting of stretches into rows at the record heads as they stand in the file's
// bytes (see fileRecordHeadsBetween). Each piece is looked at up to its last LF only: a head ends
// in its only LF, so none runs across such a cut. What follows the last head found (the block
// still open, and the bytes after the last LF) waits for the next piece.
class StretchCutter {
public:
    StretchCutter(const RegularFile& file, std::size_t worker, const RowStreamOptions& options)
        : reader_(file, options.pieceBytes), worker_(worker) {}

    // Hands over the rows of [begin, end); the first stretch starts the table and the last one
    // ends it with the sentinel record. False when it cannot be read, or when it does not end
    // right after a head although another stretch follows (the file changed).
    bool cut(std::uint64_t begin, std::uint64_t end, bool first, bool last,
             const std::function<void(const RowPiece&)>& onPiece) {
        reader_.start(begin, end);
        lookedAt_ = 0;
        tableStartPending_ = first;
        for (;;) {
            const std::optional<std::size_t> got = reader_.next();
            if (!got) return false;
            const bool atEnd = *got == 0 || reader_.atEnd();
            if (!cutRows(atEnd, last, onPiece)) return false;
            if (atEnd) return true;
        }
    }

private:
    bool cutRows(bool atEnd, bool last, const std::function<void(const RowPiece&)>& onPiece) {
        TextBuffer& buffer = reader_.bytes();
        std::size_t cut = buffer.size();
        if (!atEnd) {
            // Of the bytes kept from the last piece, those after lookedAt_ hold no LF.
            const std::optional<std::size_t> afterLineFeed =
                afterLastLineFeed(buffer.view(), std::max(lookedAt_, reader_.justRead()));
            if (!afterLineFeed) return true;  // no whole line read yet
            cut = *afterLineFeed;
        }
        if (atEnd && last) {
            buffer.append(kSentinelRecord);
            cut = buffer.size();
        }
        const std::string_view bytes = buffer.view();
        rows_.clear();
        std::size_t blockStart = 0;
        for (const TextSpan head : fileRecordHeadsBetween(bytes, lookedAt_, cut)) {
            rows_.push_back(cellsOf(bytes.substr(blockStart, head.offset - blockStart)));
            blockStart = head.offset + head.length;
        }
        const bool endsTable = atEnd && last && blockStart < bytes.size();
        if (endsTable) {
            rows_.push_back(cellsOf(bytes.substr(blockStart)));
            blockStart = bytes.size();
        }
        if (atEnd && blockStart < bytes.size()) return false;
        if (!rows_.empty()) {
            onPiece({worker_, rows_, std::exchange(tableStartPending_, false), endsTable});
        }
        reader_.keepFrom(blockStart);
        lookedAt_ = cut - blockStart;
        return true;
    }

    static CellViews cellsOf(std::string_view block) {
        const CellSpans spans = extractCells(block);
        CellViews cells;
        for (std::size_t c = 0; c < kColumnCount; ++c)
            cells[c] = block.substr(spans[c].offset, spans[c].length);
        return cells;
    }

    PieceReader reader_;
    const std::size_t worker_;
    // The bytes before it have been searched for heads; it is the stretch's start or right after
    // an LF.
    std::size_t lookedAt_ = 0;
    bool tableStartPending_ = false;
    std::vector<CellViews> rows_;
};

// Lets the workers hand their rows on in the order of their stretches.
class Turns {
public:
    void waitFor(std::size_t turn) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return next_ == turn; });
    }
    void pass() {
        {
            const std::lock_guard lock(mutex_);
            ++next_;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
};

bool sizeIs(const RegularFile& file, std::uint64_t size) {
    std::error_code error;
    const std::optional<std::uint64_t> now = file.size(error);
    return now && *now == size;
}

}  // namespace

RowStreamOutcome streamTableRows(const std::filesystem::path& path,
                                 const RowStreamHandlers& handlers,
                                 const RowStreamOptions& options) {
    std::error_code error;
    const std::optional<RegularFile> file = RegularFile::open(path, error);
    if (!file) return RowStreamOutcome::NotStreamed;
    const std::optional<std::uint64_t> size = file->size(error);
    if (!size || *size > options.maxFileBytes) return RowStreamOutcome::NotStreamed;
    char start[2] = {};
    const std::optional<std::size_t> got = file->readAt(0, start, sizeof start, error);
    if (!got || startsAsUtf16(std::string_view(start, *got))) return RowStreamOutcome::NotStreamed;

    // Progress counts both readings of the file.
    std::atomic<std::uint64_t> bytesRead{0};
    const auto report = [&] {
        if (handlers.progress) {
            handlers.progress(std::size_t(bytesRead.load()), std::size_t(2 * *size));
        }
    };
    const std::optional<bool> binary = fileIsBinary(*file, *size, options, bytesRead, report);
    if (binary != false || !sizeIs(*file, *size)) return RowStreamOutcome::NotStreamed;
    const std::vector<std::uint64_t> starts =
        stretchStarts(*file, *size, std::max<std::uint64_t>(options.stretchBytes, 1));

    std::atomic<std::size_t> nextStretch{0};
    std::atomic<bool> broken{false};
    Turns turns;
    const auto work = [&](std::size_t worker) {
        StretchCutter cutter(*file, worker, options);
        for (std::size_t k; (k = nextStretch++) < starts.size();) {
            const std::uint64_t end = k + 1 < starts.size() ? starts[k + 1] : *size;
            bool cut = false;
            try {
                cut = !broken &&
                      cutter.cut(starts[k], end, k == 0, k + 1 == starts.size(), handlers.rows);
            } catch (const std::bad_alloc&) {
                cut = false;
            }
            turns.waitFor(k);
            if (cut && !broken) {
                handlers.inOrder(worker);
            } else {
                broken = true;
            }
            turns.pass();
            bytesRead += end - starts[k];
            if (worker == 0) report();
        }
    };
    std::thread second;
    if (options.twoWorkers && starts.size() > 1) second = std::thread(work, std::size_t(1));
    work(0);
    if (second.joinable()) second.join();
    if (broken || !sizeIs(*file, *size)) return RowStreamOutcome::Broken;
    return RowStreamOutcome::Streamed;
}

}  // namespace qm318
