#include "loader/plain_text_rows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "loader/line_endings.h"
#include "loader/record_heads.h"
#include "loader/row_extraction.h"
#include "loader/text_halves.h"

namespace qm318 {
namespace {

// The rows found in one stretch of the text.
struct StretchRows {
    static constexpr std::size_t kChunkRows = 4096;

    std::vector<std::size_t> heads;  // where each head in the stretch begins
    // The cells of the blocks between two heads of the stretch, in order, in chunks of a fixed
    // size: a vector that grows would copy them all, into memory faulted in afresh, each time.
    std::vector<std::vector<RowCells>> cellChunks;
    std::vector<TextRef> records;  // of the same blocks
    bool plain = true;

    RowCells& newCells() {
        if (cellChunks.empty() || cellChunks.back().size() == kChunkRows)
            cellChunks.emplace_back().reserve(kChunkRows);
        return cellChunks.back().emplace_back();
    }
};

void cutBlock(std::string_view text, std::size_t begin, std::size_t end, RowCells& cells) {
    const CellSpans spans = extractCells(text.substr(begin, end - begin));
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (spans[c].length == 0) continue;
        cells[c] = {std::uint32_t(begin + spans[c].offset), std::uint32_t(spans[c].length)};
    }
}

// Adds the heads in text[from, to) to the stretch and cuts the blocks that end at them, unless
// the piece shows that the text is not plain. The piece begins at the text's start or right after
// an LF and ends right after an LF or at the text's end: no head crosses either, a character
// begins at both, and unix2dos reads the byte at each afresh.
void cutPiece(std::string_view text, std::size_t from, std::size_t to, StretchRows& rows) {
    const std::string_view bytes = text.substr(from, to - from);
    if (bytes.find('\0') != std::string_view::npos || pieceGetsCarriageReturns(bytes)) {
        rows.plain = false;
        return;
    }
    for (const TextSpan head : fileRecordHeadsBetween(text, from, to)) {
        if (text.substr(head.offset, head.length) != kRecordHead) {
            rows.plain = false;
            return;
        }
        if (!rows.heads.empty()) {
            const std::size_t blockStart = rows.heads.back() + kRecordHead.size();
            cutBlock(text, blockStart, head.offset, rows.newCells());
            rows.records.push_back(
                {std::uint32_t(rows.heads.back()), std::uint32_t(head.offset - rows.heads.back())});
        }
        rows.heads.push_back(head.offset);
    }
}

// Cuts text[from, to) in pieces of about a megabyte, reporting the bytes done after each.
void cutStretch(std::string_view text, std::size_t from, std::size_t to, StretchRows& rows,
                const std::function<void(std::size_t)>& progress) {
    constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
    for (std::size_t piece = from; piece < to && rows.plain;) {
        std::size_t pieceEnd = std::min(to, piece + kPieceBytes);
        const std::size_t lineFeed = pieceEnd < to ? text.find('\n', pieceEnd) : to;
        pieceEnd = lineFeed < to ? lineFeed + 1 : to;
        cutPiece(text, piece, pieceEnd, rows);
        piece = pieceEnd;
        if (progress) progress(piece - from);
    }
}

// The table of a text cut in stretches that follow one another. Its rows are the text before the
// first head, then the block after each head: those between two heads of one stretch are cut
// already; the first row, and the one after each stretch's last head (which runs into a later
// stretch, or is the last row), are cut here.
WeaponTablePtr joinStretches(TextBuffer text, std::span<const StretchRows> stretches,
                             const LoadLimits& limits) {
    const std::string_view view = text.view();
    std::vector<std::size_t> heads;
    for (const StretchRows& stretch : stretches)
        heads.insert(heads.end(), stretch.heads.begin(), stretch.heads.end());
    const std::size_t rows = heads.size() + 1;
    if (!rowsFitInMemory(rows, limits)) throw std::bad_alloc();
    std::vector<RowCells> cells;
    std::vector<TextRef> records;
    cells.reserve(rows);
    records.reserve(rows);
    // The next row, from its head (or the text's start) up to the next head (or the text's end).
    const auto cutNextRow = [&] {
        const std::size_t row = cells.size();
        const std::size_t begin = row == 0 ? 0 : heads[row - 1] + kRecordHead.size();
        const std::size_t end = row < heads.size() ? heads[row] : view.size();
        cutBlock(view, begin, end, cells.emplace_back());
        const bool hasRecord = row > 0 && row + 1 < rows;
        records.push_back(
            hasRecord ? TextRef{std::uint32_t(heads[row - 1]), std::uint32_t(end - heads[row - 1])}
                      : TextRef{});
    };
    cutNextRow();
    for (const StretchRows& stretch : stretches) {
        if (stretch.heads.empty()) continue;
        for (const std::vector<RowCells>& chunk : stretch.cellChunks)
            cells.insert(cells.end(), chunk.begin(), chunk.end());
        records.insert(records.end(), stretch.records.begin(), stretch.records.end());
        cutNextRow();
    }
    return std::make_shared<const WeaponTable>(std::move(text), std::move(cells),
                                               std::move(records));
}

// Runs first on a thread of its own and second on this one; an exception from either (such as
// std::bad_alloc) is thrown here once both have ended.
template <typename First, typename Second>
void runSideBySide(First first, Second second) {
    std::exception_ptr firstError;
    std::thread thread([&] {
        try {
            first();
        } catch (...) {
            firstError = std::current_exception();
        }
    });
    try {
        second();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (firstError) std::rethrow_exception(firstError);
}

// Read at a time: one huge page.
constexpr std::size_t kReadBytes = std::size_t(2) << 20;

// A stretch of the file read into the text at the same place, and cut as it is read.
struct ReadStretch {
    std::size_t from = 0;
    std::size_t to = 0;
    // Whether the stretch begins the text: else its rows begin right after its first LF.
    bool startsText = false;
    // Whether the stretch ends the file: its rows then run on to the text's end (the sentinel
    // record, there from the start); else they end right after its last LF.
    bool endsText = false;
    std::size_t cutFrom = 0;  // the stretch of the text cut, once read
    std::size_t cutTo = 0;
    StretchRows rows;
    std::atomic<std::size_t> bytesRead{0};
    bool failed = false;
};

// Reads the stretch and cuts what has been read after each read, up to the last LF in it. A
// stretch that turns out not plain is still read to its end.
void readAndCut(const RegularFile& file, char* text, std::size_t textSize, ReadStretch& stretch,
                const std::function<void()>& afterRead) {
    const std::string_view view(text, textSize);
    std::optional<std::size_t> cut;  // where the rows not cut yet begin, once known
    const auto beginRows = [&](std::size_t at) {
        cut = at;
        stretch.cutFrom = at;
    };
    if (stretch.startsText) beginRows(stretch.from);
    for (std::size_t at = stretch.from; at < stretch.to;) {
        std::error_code error;
        const std::optional<std::size_t> got =
            file.readAt(at, text + at, std::min(kReadBytes, stretch.to - at), error);
        if (!got || *got == 0) {
            stretch.failed = true;
            return;
        }
        const std::size_t readFrom = at;
        at += *got;
        stretch.bytesRead.store(at - stretch.from, std::memory_order_relaxed);
        if (!cut) {
            const std::size_t lineFeed = view.substr(0, at).find('\n', readFrom);
            if (lineFeed != std::string_view::npos) beginRows(lineFeed + 1);
        }
        if (cut && stretch.rows.plain) {
            // The rows are cut up to the last LF read before, so the next LF back is in this read.
            const std::size_t from = std::max(*cut, readFrom);
            const std::size_t lineFeed = view.substr(from, at - from).rfind('\n');
            if (lineFeed != std::string_view::npos) {
                cutPiece(view, *cut, from + lineFeed + 1, stretch.rows);
                cut = from + lineFeed + 1;
            }
        }
        if (afterRead) afterRead();
    }
    if (!stretch.endsText) {
        stretch.cutTo = *cut;
        return;
    }
    if (!cut) beginRows(view.find('\n', stretch.to) + 1);  // the sentinel record holds one
    if (stretch.rows.plain && *cut < textSize) cutPiece(view, *cut, textSize, stretch.rows);
    stretch.cutTo = textSize;
}

}  // namespace

std::optional<WeaponTablePtr> buildRowsOfPlainText(TextBuffer& text, const LoadProgress& progress,
                                                   const LoadLimits& limits) {
    const std::size_t fileBytes = text.size();
    text.append(kSentinelRecord);
    const std::string_view view = text.view();
    const std::size_t middle =
        view.size() < kBytesWorthASecondThread ? view.size() : middleAfterLineFeed(view);
    StretchRows halves[2];
    std::atomic<std::size_t> firstDone{0};
    runSideBySide(
        [&] {
            cutStretch(view, 0, middle, halves[0], [&](std::size_t done) { firstDone = done; });
        },
        [&] {
            cutStretch(view, middle, view.size(), halves[1], [&](std::size_t done) {
                if (progress) progress(firstDone + done, view.size());
            });
        });
    if (!halves[0].plain || !halves[1].plain) {
        text.resize(fileBytes);
        return std::nullopt;
    }
    return joinStretches(std::move(text), halves, limits);
}

PlainRead readPlainRows(const RegularFile& file, std::size_t size,
                        const std::function<void(std::uint64_t)>& onRead,
                        const LoadProgress& progress, const LoadLimits& limits) {
    PlainRead read;
    TextBuffer text;
    text.reserve(size + kSentinelRecord.size());
    text.resize(size);
    text.append(kSentinelRecord);
    // Halves that begin on a huge page each; a small file is read on this thread alone.
    const std::size_t middle =
        size < kBytesWorthASecondThread ? 0 : size / 2 / kReadBytes * kReadBytes;
    ReadStretch halves[2];
    halves[0].to = middle;
    halves[0].startsText = true;
    halves[1].from = middle;
    halves[1].to = size;
    halves[1].startsText = middle == 0;
    halves[1].endsText = true;
    const auto reportRead = [&] {
        const std::size_t bytes = halves[0].bytesRead.load(std::memory_order_relaxed) +
                                  halves[1].bytesRead.load(std::memory_order_relaxed);
        if (onRead) onRead(bytes);
        if (progress) progress(bytes, size);
    };
    runSideBySide(
        [&] {
            if (middle > 0) readAndCut(file, text.data(), text.size(), halves[0], {});
        },
        [&] { readAndCut(file, text.data(), text.size(), halves[1], reportRead); });
    if (halves[0].failed || halves[1].failed) return read;
    // A file that grew while it was read is read again the ordinary way.
    char more = 0;
    std::error_code error;
    const std::optional<std::size_t> beyond = file.readAt(size, &more, 1, error);
    if (!beyond || *beyond != 0) return read;

    // The line between the halves' rows, cut here.
    StretchRows between;
    if (middle > 0) {
        cutPiece(text.view(), halves[0].cutTo, halves[1].cutFrom, between);
    }
    const StretchRows* stretches[] = {&halves[0].rows, &between, &halves[1].rows};
    const bool plain = std::all_of(std::begin(stretches), std::end(stretches),
                                   [](const StretchRows* rows) { return rows->plain; });
    if (!plain || startsAsUtf16(text.view())) {
        text.resize(size);
        read.outcome = PlainRead::Outcome::NotPlain;
        read.bytes = std::move(text);
        return read;
    }
    StretchRows inOrder[] = {std::move(halves[0].rows), std::move(between),
                             std::move(halves[1].rows)};
    read.table = joinStretches(std::move(text), inOrder, limits);
    read.outcome = PlainRead::Outcome::Table;
    return read;
}

}  // namespace qm318
