#include "loader/weapon_table_loader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "loader/line_endings.h"
#include "loader/plain_text_rows.h"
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

}  // namespace

bool rowsFitInMemory(std::size_t rows, const LoadLimits& limits) {
    return fitsInMemory(std::uint64_t(rows) * kBytesPerRow, limits);
}

namespace {

WeaponTablePtr buildRows(TextBuffer text, const LoadProgress& progress, const LoadLimits* limits) {
    const std::vector<TextSpan> blocks = splitWeaponBlocks(text.view());
    const std::size_t rows = blocks.size();
    if (limits != nullptr && !rowsFitInMemory(rows, *limits)) throw std::bad_alloc();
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

// Whether the file's first bytes already show that the conversion changes it: an LF file, which is
// then read piece by piece and converted as it is read.
bool startNeedsConversion(const RegularFile& file) {
    std::error_code error;
    std::string start(std::size_t(64) << 10, '\0');
    const std::optional<std::size_t> got = file.readAt(0, start.data(), start.size(), error);
    if (!got) return false;
    start.resize(*got);
    return dosConversionMayChange(start);
}

bool startNeedsConversion(const std::filesystem::path& path) {
    std::error_code error;
    const std::optional<RegularFile> file = RegularFile::open(path, error);
    return file && startNeedsConversion(*file);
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

// The data file as the load has it: its text converted as unix2dos would, with room for the
// sentinel record, or its table already when the rows were cut while the file was read.
struct LoadedText {
    TextBuffer bytes;
    WeaponTablePtr table;
    bool converted = false;  // whether the conversion changed the bytes
};

// A file whose start needs no conversion (its line breaks are most likely all CR LF) read with
// its rows cut as it is read; a file that turns out to need one is converted in memory. Nothing
// when it is to be read the ordinary way, which also tells any error.
std::optional<LoadedText> readPlainFile(const std::filesystem::path& path, const LoadLimits& limits,
                                        const std::function<void()>& onFirstChange,
                                        const std::function<void(std::uint64_t)>& onRead,
                                        const LoadProgress& cutProgress) {
    std::error_code error;
    const std::optional<RegularFile> file = RegularFile::open(path, error);
    if (!file) return std::nullopt;
    const std::optional<std::uint64_t> size = file->size(error);
    if (!size || *size == 0 || *size > limits.maxFileBytes || startNeedsConversion(*file)) {
        return std::nullopt;
    }
    PlainRead read = readPlainRows(*file, std::size_t(*size), onRead, cutProgress, limits);
    if (read.outcome == PlainRead::Outcome::NotRead) return std::nullopt;
    LoadedText loaded;
    loaded.table = std::move(read.table);
    loaded.bytes = std::move(read.bytes);
    if (read.outcome == PlainRead::Outcome::NotPlain) {
        loaded.converted = convertToDos(loaded.bytes, kSentinelRecord.size());
        if (loaded.converted && onFirstChange) onFirstChange();
    }
    return loaded;
}

void setError(LoadResult& result, const std::error_code& error) {
    result.error = error == std::errc::no_such_file_or_directory ? LoadError::NotFound
                   : error == std::errc::file_too_large          ? LoadError::TooLarge
                   : error == std::errc::not_enough_memory       ? LoadError::NotEnoughMemory
                                                                 : LoadError::NotReadable;
    result.cause = error;
}

// The data file as the load has it, or nothing with result's error set. Refuses a file whose text
// would not fit in the memory that is free. An LF file is converted piece by piece while it is
// read; onFirstChange is called once the conversion is known to change the bytes.
std::optional<LoadedText> readForLoad(const std::filesystem::path& path, const LoadLimits& limits,
                                      LoadResult& result, std::function<void()> onFirstChange = {},
                                      const std::function<void(std::uint64_t)>& onRead = {},
                                      const LoadProgress& cutProgress = {}) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size <= limits.maxFileBytes && !fitsInMemory(size + size / 8, limits)) {
        setError(result, std::make_error_code(std::errc::not_enough_memory));
        return std::nullopt;
    }
    if (limits.mapUnchangedFile && !error) {
        if (std::optional<TextBuffer> mapped = mapUnchanged(path, size, limits)) {
            if (onRead) onRead(size);
            return LoadedText{std::move(*mapped), nullptr, false};
        }
    }
    try {
        if (std::optional<LoadedText> plain =
                readPlainFile(path, limits, onFirstChange, onRead, cutProgress)) {
            return plain;
        }
    } catch (const std::bad_alloc&) {
        setError(result, std::make_error_code(std::errc::not_enough_memory));
        return std::nullopt;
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
        setError(result, error);
        return std::nullopt;
    }
    return LoadedText{std::move(*bytes), nullptr, conversion.changed()};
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
    std::optional<LoadedText> loaded = readForLoad(path, limits, result, {}, {}, progress);
    if (loaded && loaded->table) {
        result.table = std::move(loaded->table);
    } else if (loaded) {
        buildInto(result, std::move(loaded->bytes), progress, limits);
    }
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
    const LoadProgress cutProgress = [&work](std::size_t done, std::size_t all) {
        work.cut(done, all);
    };
    std::optional<LoadedText> loaded = readForLoad(
        path, limits, result, startConverter,
        [&work](std::uint64_t bytesRead) { work.read(bytesRead); }, cutProgress);
    const std::uint64_t convertedBytes = loaded ? loaded->bytes.size() : 0;
    // Written back before the table is built, which changes the text in place.
    if (loaded && loaded->converted && converter.writeBack && mayRewrite) {
        result.fileConverted = true;
        converter.writeBack(path, loaded->bytes.view());
    }
    if (!conversion.joinable()) work.noRewrite();
    if (loaded && loaded->table) {
        result.table = std::move(loaded->table);
    } else if (loaded) {
        buildInto(result, std::move(loaded->bytes), cutProgress, limits);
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
