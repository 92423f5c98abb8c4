#include "loader/weapon_table_loader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "loader/line_endings.h"
#include "loader/record_heads.h"
#include "loader/row_extraction.h"
#include "loader/text_halves.h"
#include "loader/whole_load_progress.h"
#include "platform/file_read.h"
#include "platform/file_system.h"
#include "platform/regular_file.h"

namespace qm318 {
namespace {

// Makes every "(Weapon \r\n" head "(Weapon\r\n".
void normaliseHeads(TextBuffer& text) {
    const std::string_view original = text.view();
    // Most files have no such head: a check in two halves at once settles that.
    bool anyHead[2] = {false, false};
    scanInTwoHalves(original, [&](std::size_t from, std::size_t to) {
        anyHead[from == 0 ? 0 : 1] = find(original.substr(0, to), kRecordHeadWithBlank,
                                          TextPos(from + 1), true) != kNotFound;
    });
    if (anyHead[0] || anyHead[1]) text.resize(normaliseRecordHeads(text.data(), text.size()));
}

// Rows below this count are cut on the calling thread alone, with progress after every row.
constexpr std::size_t kRowsWorthASecondThread = 2048;
constexpr std::size_t kProgressEvery = 256;
// What each row takes besides the text: its cells, its block and its record.
constexpr std::size_t kBytesPerRow = sizeof(RowCells) + sizeof(TextSpan) + sizeof(TextRef);

void cutRow(std::string_view text, const std::vector<TextSpan>& blocks, std::size_t row,
            std::vector<RowCells>& cells, std::vector<TextRef>& records) {
    const TextSpan block = blocks[row];
    const CellSpans spans = extractCells(text.substr(block.offset, block.length));
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (spans[c].length == 0) continue;
        cells[row][c] = {std::uint32_t(block.offset + spans[c].offset),
                         std::uint32_t(spans[c].length)};
    }
    // Every row but the first and the last starts right after its own record head and ends where
    // the next head begins.
    if (row > 0 && row + 1 < blocks.size()) {
        records[row] = {std::uint32_t(block.offset - kRecordHead.size()),
                        std::uint32_t(block.length + kRecordHead.size())};
    }
}

bool fitsInMemory(std::uint64_t bytes, const LoadLimits& limits) {
    const std::optional<std::uint64_t> available =
        limits.availableMemory ? limits.availableMemory() : std::nullopt;
    return !available || bytes <= *available;
}

WeaponTablePtr buildRows(TextBuffer text, const LoadProgress& progress, const LoadLimits* limits) {
    const std::vector<TextSpan> blocks = splitWeaponBlocks(text.view());
    const std::size_t rows = blocks.size();
    if (limits != nullptr && !fitsInMemory(std::uint64_t(rows) * kBytesPerRow, *limits)) {
        throw std::bad_alloc();
    }
    std::vector<RowCells> cells(rows);
    std::vector<TextRef> records(rows);

    // Large tables are cut on two threads, each filling its own half of the rows, so the rows
    // stay in file order; this thread takes the second half and reports the progress of both.
    const std::string_view view = text.view();
    std::atomic<std::size_t> done{0};
    const std::size_t half = rows >= kRowsWorthASecondThread ? rows / 2 : 0;
    std::thread firstHalf;
    if (half > 0) {
        firstHalf = std::thread([&] {
            for (std::size_t row = 0; row < half; ++row) {
                cutRow(view, blocks, row, cells, records);
                done.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (std::size_t row = half; row < rows; ++row) {
        cutRow(view, blocks, row, cells, records);
        const std::size_t finished = done.fetch_add(1, std::memory_order_relaxed) + 1;
        if (progress && (half == 0 || (row - half) % kProgressEvery == 0)) {
            progress(finished, rows);
        }
    }
    if (firstHalf.joinable()) firstHalf.join();
    if (progress && half > 0) progress(rows, rows);
    return std::make_shared<const WeaponTable>(std::move(text), std::move(cells),
                                               std::move(records));
}

// The rows of a text that is the table text already but for the sentinel record at its end: it
// holds no zero byte, and its record heads are all "(Weapon\r\n". Its heads are found and its
// rows cut in one pass, a piece at a time while the piece is still in the cache, each half of the
// text on a thread of its own. It is what a mapped CR LF file gives, and saves the passes that
// check for zero bytes and for heads with a blank and then split the text.
struct HalfRows {
    std::vector<std::size_t> heads;  // where each head in the half begins
    // The cells and records of the blocks between two heads of the half, in order.
    std::vector<RowCells> cells;
    std::vector<TextRef> records;
    bool plain = true;
};

void cutBlock(std::string_view text, std::size_t begin, std::size_t end, RowCells& cells) {
    const CellSpans spans = extractCells(text.substr(begin, end - begin));
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (spans[c].length == 0) continue;
        cells[c] = {std::uint32_t(begin + spans[c].offset), std::uint32_t(spans[c].length)};
    }
}

void cutHalf(std::string_view text, std::size_t from, std::size_t to, HalfRows& half,
             const std::function<void(std::size_t)>& progress) {
    constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
    for (std::size_t piece = from; piece < to;) {
        // Pieces end right after an LF, which no head crosses.
        std::size_t pieceEnd = std::min(to, piece + kPieceBytes);
        const std::size_t lineFeed = pieceEnd < to ? text.find('\n', pieceEnd) : to;
        pieceEnd = lineFeed < to ? lineFeed + 1 : to;
        const std::string_view bytes = text.substr(piece, pieceEnd - piece);
        if (bytes.find('\0') != std::string_view::npos) {
            half.plain = false;
            return;
        }
        for (const TextSpan head : fileRecordHeadsBetween(text, piece, pieceEnd)) {
            if (text.substr(head.offset, head.length) != kRecordHead) {
                half.plain = false;
                return;
            }
            if (!half.heads.empty()) {
                const std::size_t blockStart = half.heads.back() + kRecordHead.size();
                cutBlock(text, blockStart, head.offset, half.cells.emplace_back());
                half.records.push_back({std::uint32_t(half.heads.back()),
                                        std::uint32_t(head.offset - half.heads.back())});
            }
            half.heads.push_back(head.offset);
        }
        piece = pieceEnd;
        if (progress) progress(piece - from);
    }
}

std::optional<WeaponTablePtr> buildRowsOfPlainText(TextBuffer& text, const LoadProgress& progress,
                                                   const LoadLimits& limits) {
    const std::size_t fileBytes = text.size();
    text.append(kSentinelRecord);
    const std::string_view view = text.view();
    const std::size_t middle =
        view.size() < kBytesWorthASecondThread ? view.size() : middleAfterLineFeed(view);
    HalfRows halves[2];
    std::atomic<std::size_t> firstDone{0};
    std::thread first(
        [&] { cutHalf(view, 0, middle, halves[0], [&](std::size_t done) { firstDone = done; }); });
    cutHalf(view, middle, view.size(), halves[1], [&](std::size_t done) {
        if (progress) progress(firstDone + done, view.size());
    });
    first.join();
    if (!halves[0].plain || !halves[1].plain) {
        text.resize(fileBytes);
        return std::nullopt;
    }

    // Rows: the text before the first head, then the block after each head. Those between two
    // heads of one half are cut already; the first row, and the one after each half's last head
    // (across the middle, or the last row) are cut here.
    std::vector<std::size_t> heads = halves[0].heads;
    heads.insert(heads.end(), halves[1].heads.begin(), halves[1].heads.end());
    const std::size_t rows = heads.size() + 1;
    if (!fitsInMemory(std::uint64_t(rows) * kBytesPerRow, limits)) throw std::bad_alloc();
    std::vector<RowCells> cells(rows);
    std::vector<TextRef> records(rows);
    const auto cutRowHere = [&](std::size_t row) {
        const std::size_t begin = row == 0 ? 0 : heads[row - 1] + kRecordHead.size();
        const std::size_t end = row < heads.size() ? heads[row] : view.size();
        cutBlock(view, begin, end, cells[row]);
        if (row > 0 && row + 1 < rows) {
            records[row] = {std::uint32_t(heads[row - 1]), std::uint32_t(end - heads[row - 1])};
        }
    };
    cutRowHere(0);
    std::size_t row = 1;
    for (const HalfRows& half : halves) {
        if (half.heads.empty()) continue;
        std::copy(half.cells.begin(), half.cells.end(), cells.begin() + std::ptrdiff_t(row));
        std::copy(half.records.begin(), half.records.end(), records.begin() + std::ptrdiff_t(row));
        row += half.cells.size();
        cutRowHere(row++);  // after the half's last head: across the middle, or the last row
    }
    return std::make_shared<const WeaponTable>(std::move(text), std::move(cells),
                                               std::move(records));
}

// Whether the file's first bytes already show that the conversion changes it: an LF file, which is
// then read without mapping it first.
bool startNeedsConversion(const std::filesystem::path& path) {
    std::error_code error;
    std::optional<RegularFile> file = RegularFile::open(path, error);
    if (!file) return false;
    std::string start(std::size_t(64) << 10, '\0');
    const std::optional<std::size_t> got = file->read(start.data(), start.size(), error);
    if (!got) return false;
    start.resize(*got);
    return dosConversionMayChange(start);
}

// The file mapped, when it is a regular file that the conversion would leave as it is.
std::optional<TextBuffer> mapUnchanged(const std::filesystem::path& path, std::uintmax_t size,
                                       const LoadLimits& limits) {
    if (size == 0 || size > limits.maxFileBytes) return std::nullopt;
    if (startNeedsConversion(path)) return std::nullopt;
    std::optional<TextBuffer> mapped = TextBuffer::mapFile(path, size, kSentinelRecord.size());
    if (mapped && dosConversionMayChange(mapped->view())) mapped.reset();
    return mapped;
}

// The file's bytes, converted as unix2dos would while they are read, with room for the sentinel;
// or nothing with result's error set. Refuses a file whose text would not fit in the memory that
// is free. converted tells whether the conversion changed the bytes.
std::optional<TextBuffer> readForLoad(const std::filesystem::path& path, const LoadLimits& limits,
                                      LoadResult& result, bool& converted,
                                      std::function<void()> onFirstChange = {},
                                      const std::function<void(std::uint64_t)>& onRead = {}) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size <= limits.maxFileBytes && !fitsInMemory(size + size / 8, limits)) {
        result.error = LoadError::NotEnoughMemory;
        result.cause = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    }
    if (limits.mapUnchangedFile && !error) {
        if (std::optional<TextBuffer> mapped = mapUnchanged(path, size, limits)) {
            converted = false;
            if (onRead) onRead(size);
            return mapped;
        }
    }
    PieceConversion conversion(std::move(onFirstChange));
    std::uint64_t bytesRead = 0;
    std::optional<TextBuffer> bytes =
        readWholeFileToBuffer(path, error, limits.maxFileBytes, kSentinelRecord.size(),
                              [&](TextBuffer& buffer, std::size_t read, bool atEnd) {
                                  bytesRead += read;
                                  if (onRead) onRead(bytesRead);
                                  return conversion(buffer, read, atEnd);
                              });
    if (!bytes) {
        result.error = error == std::errc::no_such_file_or_directory ? LoadError::NotFound
                       : error == std::errc::file_too_large          ? LoadError::TooLarge
                       : error == std::errc::not_enough_memory       ? LoadError::NotEnoughMemory
                                                                     : LoadError::NotReadable;
        result.cause = error;
    }
    converted = conversion.changed();
    return bytes;
}

// Builds the table of bytes that have been converted already, turning a lack of memory into an
// error of the load.
void buildInto(LoadResult& result, TextBuffer dosText, const LoadProgress& progress,
               const LoadLimits& limits) {
    try {
        if (dosText.isFileMapping()) {
            if (std::optional<WeaponTablePtr> table =
                    buildRowsOfPlainText(dosText, progress, limits)) {
                result.table = std::move(*table);
                return;
            }
        }
        finishTableText(dosText);
        result.table = buildRows(std::move(dosText), progress, &limits);
    } catch (const std::bad_alloc&) {
        result.table = nullptr;
        result.error = LoadError::NotEnoughMemory;
        result.cause = std::make_error_code(std::errc::not_enough_memory);
    }
}

}  // namespace

void finishTableText(TextBuffer& dosText) {
    const std::string_view text = dosText.view();
    std::size_t firstZero[2] = {text.size(), text.size()};
    scanInTwoHalves(text, [&](std::size_t from, std::size_t to) {
        const std::size_t zero = text.substr(0, to).find('\0', from);
        if (zero != std::string_view::npos) firstZero[from == 0 ? 0 : 1] = zero;
    });
    dosText.resize(std::min(firstZero[0], firstZero[1]));
    dosText.append(kSentinelRecord);
    normaliseHeads(dosText);
}

TextBuffer prepareTableText(TextBuffer fileBytes) {
    convertToDos(fileBytes, kSentinelRecord.size());
    finishTableText(fileBytes);
    return fileBytes;
}

std::vector<TextSpan> splitWeaponBlocks(std::string_view tableText) {
    if (tableText.size() < kBytesWorthASecondThread) return splitSpans(tableText, kRecordHead);
    std::vector<std::size_t> heads[2];
    scanInTwoHalves(tableText, [&](std::size_t from, std::size_t to) {
        heads[from == 0 ? 0 : 1] = recordHeadsBetween(tableText, from, to);
    });
    heads[0].insert(heads[0].end(), heads[1].begin(), heads[1].end());

    std::vector<TextSpan> blocks;
    blocks.reserve(heads[0].size() + 1);
    std::size_t blockStart = 0;
    for (const std::size_t head : heads[0]) {
        blocks.push_back({blockStart, head - blockStart});
        blockStart = head + kRecordHead.size();
    }
    if (blockStart < tableText.size())
        blocks.push_back({blockStart, tableText.size() - blockStart});
    return blocks;
}

WeaponTablePtr buildWeaponTable(TextBuffer fileBytes, const LoadProgress& progress) {
    return buildRows(prepareTableText(std::move(fileBytes)), progress, nullptr);
}

WeaponTablePtr buildWeaponTable(std::string_view fileBytes, const LoadProgress& progress) {
    TextBuffer bytes;
    bytes.reserve(fileBytes.size() + kSentinelRecord.size());
    bytes.append(fileBytes);
    return buildWeaponTable(std::move(bytes), progress);
}

WeaponTablePtr buildTableFromDosText(TextBuffer dosText, const LoadProgress& progress) {
    finishTableText(dosText);
    return buildRows(std::move(dosText), progress, nullptr);
}

LoadResult loadWeaponTableFile(const std::filesystem::path& path, const LoadProgress& progress,
                               const LoadLimits& limits) {
    LoadResult result;
    bool converted = false;
    std::optional<TextBuffer> bytes = readForLoad(path, limits, result, converted);
    if (bytes) buildInto(result, std::move(*bytes), progress, limits);
    return result;
}

LoadResult loadAndConvertDataFile(const std::filesystem::path& path, const LoadProgress& progress,
                                  const DataFileConverter& converter, const LoadLimits& limits) {
    // unix2dos writes the same bytes as the conversion in memory, so neither waits for the other:
    // it starts as soon as the first piece read needs a change (for a file that then turns out
    // binary it leaves the file as it is, by the same rule). It rewrites the file through a
    // temporary file and a rename, so the file on disk is always either the old or the new one.
    LoadResult result;
    std::error_code sizeError;
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, sizeError);
    const bool mayRewrite =
        (converter.runProgram || converter.writeBack) && !sizeError && mayRewriteInPlace(path);
    WholeLoadProgress work(progress, sizeError ? 0 : fileBytes, mayRewrite);

    std::thread conversion;
    std::mutex conversionMutex;
    std::condition_variable conversionEnded;
    bool conversionDone = false;
    const auto startConverter = [&] {
        if (!converter.runProgram || !mayRewrite) return;
        result.fileConverted = true;
        conversion = std::thread([&] {
            converter.runProgram(path);
            const std::lock_guard lock(conversionMutex);
            conversionDone = true;
            conversionEnded.notify_all();
        });
    };
    bool converted = false;
    std::optional<TextBuffer> bytes =
        readForLoad(path, limits, result, converted, startConverter,
                    [&work](std::uint64_t bytesRead) { work.read(bytesRead); });
    const std::uint64_t convertedBytes = bytes ? bytes->size() : 0;
    // Written back before the table is built, which changes the text in place.
    if (bytes && converted && converter.writeBack && mayRewrite) {
        result.fileConverted = true;
        converter.writeBack(path, bytes->view());
    }
    if (!conversion.joinable()) work.noRewrite();
    if (bytes) {
        buildInto(
            result, std::move(*bytes),
            [&work](std::size_t done, std::size_t rows) { work.cut(done, rows); }, limits);
    }
    if (conversion.joinable()) {
        // The converter's progress is what it has written of the converted file, when it tells.
        std::unique_lock lock(conversionMutex);
        while (!conversionEnded.wait_for(lock, std::chrono::milliseconds(50),
                                         [&] { return conversionDone; })) {
            if (!converter.bytesWritten) continue;
            lock.unlock();
            if (const auto written = converter.bytesWritten(path)) {
                work.rewritten(*written, convertedBytes);
            }
            lock.lock();
        }
        lock.unlock();
        conversion.join();
    }
    work.finished();
    return result;
}

}  // namespace qm318
