/*
 * Compares two data files and reports what changed. runDiff first checks that the two file sizes
 * together fit in free memory, then reads and cuts both files at once, one on a second thread, and
 * diffs them under the chosen key selection. The diff's items go either to writeText, a summary
 * followed by one block per item and flushed in 512 KiB chunks, or to writeRows, one
 * FieldRowWriter row per key change. Both writers name a weapon through whoOf, which takes a
 * removed weapon's index and name from the old file and every other's from the new file. The exit
 * status is 0 with no items, 1 with any, and 2 for a file or output failure.
 */
#include "cli/diff_command.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "cli/option_values.h"
#include "cli/table_output.h"
#include "compare/data_file_diff.h"
#include "platform/memory_info.h"
#include "text/encoding.h"

namespace qm318::cli {
namespace {

// Status when the diff has at least one item.
constexpr int kExitDifferent = 1;
// Status for too little memory, a file that cannot be read or is no data file, or a failed write.
constexpr int kExitTrouble = 2;
// writeText writes its buffer to out whenever it reaches this size, 524288 bytes.
constexpr std::size_t kFlushBytes = 512 * 1024;

// The text after "qm318: FILE: " for a failed read; NotReadable caused by invalid_argument is
// shown as "not a regular file".
std::string describe(const RecordsResult& result) {
    switch (result.error) {
        case RecordsError::None: return {};
        case RecordsError::NotFound: return "no such file";
        case RecordsError::NotReadable:
            if (result.cause == std::errc::invalid_argument) return "not a regular file";
            return "cannot read it: " + result.cause.message();
        case RecordsError::TooLarge: return "the file is too large to load";
        case RecordsError::NotEnoughMemory:
            return "not enough free memory to load it; close other programs and try again";
        case RecordsError::ZeroBytes:
            return "not a data file: it holds zero bytes, which no text file holds";
        case RecordsError::NoRecord: return "not a data file: it holds no \"(Weapon\" record";
    }
    return {};
}

// ASCII texts are their own UTF-8; most keys and values are.
std::string utf8Of(std::string_view gbk) {
    // Any byte of 0x80 or above marks GBK text that must be converted.
    const bool ascii = std::none_of(gbk.begin(), gbk.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return ascii ? std::string(gbk) : gbkToUtf8(gbk);
}

std::string_view statusWord(const ItemChange& item) {
    // A header item is named "header" whatever its status.
    if (item.header) return "header";
    switch (item.status) {
        case ItemStatus::Added: return "added";
        case ItemStatus::Removed: return "removed";
        case ItemStatus::Changed: return "changed";
    }
    return {};
}

// The key as the output names it: a line that is no key line, and a change of the record as a
// whole, get a name in parentheses, which no key has.
std::string keyWords(const KeyChange& change) {
    switch (change.kind) {
        case KeyChangeKind::Reordered: return "(keys reordered)";
        case KeyChangeKind::Respelled: return "(keys respelled)";
        // A change with an empty key is a line that is no key line.
        default: return change.key.empty() ? "(line)" : utf8Of(change.key);
    }
}

// The weapon an item is about: the new file's record, the old one's for a removed weapon.
struct Who {
    std::string index;
    std::string name;
};

Who whoOf(const ItemChange& item, const DataFileRecords& oldFile, const DataFileRecords& newFile) {
    // The text before the first record belongs to no weapon, so index and name are empty.
    if (item.header) return {};
    const bool removed = item.status == ItemStatus::Removed;
    const DataFileRecords& file = removed ? oldFile : newFile;
    const std::uint32_t record = removed ? item.oldRecord : item.newRecord;
    return {utf8Of(file.index(record)), utf8Of(file.name(record))};
}

void writeRows(std::ostream& out, RowFormat format, const DataFileDiff& diff,
               const DataFileRecords& oldFile, const DataFileRecords& newFile) {
    constexpr std::string_view kTitles[] = {"status", "index", "name", "key", "old", "new"};
    FieldRowWriter writer(out, format, kTitles);
    for (const ItemChange& item : diff.items) {
        const Who who = whoOf(item, oldFile, newFile);
        const std::string_view status = statusWord(item);
        // An item without key changes still gets one row, with empty key, old and new fields.
        if (item.keys.empty()) {
            const std::string_view fields[] = {status, who.index, who.name, "", "", ""};
            writer.write(fields);
        }
        for (const KeyChange& change : item.keys) {
            const std::string key = keyWords(change);
            const std::string oldValue = utf8Of(change.oldValue);
            const std::string newValue = utf8Of(change.newValue);
            // One row per key change, each repeating the item's status, index and name.
            const std::string_view fields[] = {status, who.index, who.name,
                                               key,    oldValue,  newValue};
            writer.write(fields);
        }
    }
}

void appendSummary(std::string& text, const DiffSummary& summary) {
    const DiffSummary& s = summary;
    text += "weapons: " + std::to_string(s.added) + " added, " + std::to_string(s.removed) +
            " removed, " + std::to_string(s.changed) + " changed, " + std::to_string(s.unchanged) +
            " unchanged\n";
    text += "text before the first record: ";
    text += s.headerChanged ? "changed\n" : "unchanged\n";
    text += "weapons changed per column:";
    // When every column count is 0, "none" goes on the heading line itself; otherwise one indented
    // line follows for each column with a count, e.g. "  KEY (TITLE): 3".
    const bool none = std::all_of(s.columns.begin(), s.columns.end(),
                                  [](std::size_t count) { return count == 0; });
    text += none ? " none\n" : "\n";
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (s.columns[c] == 0) continue;
        const WeaponColumn& column = kWeaponColumns[c];
        text += "  " + std::string(column.key) + " (" + std::string(column.titleUtf8) +
                "): " + std::to_string(s.columns[c]) + "\n";
    }
}

void appendValue(std::string& text, std::string_view gbk) {
    // An empty value shows as "(none)", so it is not mistaken for a missing field.
    text += gbk.empty() ? std::string("(none)") : utf8Of(gbk);
}

void writeText(std::ostream& out, const DataFileDiff& diff, const DataFileRecords& oldFile,
               const DataFileRecords& newFile) {
    std::string text;
    appendSummary(text, diff.summary);
    for (const ItemChange& item : diff.items) {
        // A blank line separates the summary from the first item only.
        if (&item == &diff.items.front()) text += '\n';
        // Header items take their sign from their status as well.
        const char sign = item.status == ItemStatus::Added     ? '+'
                          : item.status == ItemStatus::Removed ? '-'
                                                               : '~';
        text += sign;
        if (item.header) {
            text += " (text before the first record)\n";
        } else {
            const Who who = whoOf(item, oldFile, newFile);
            text += " " + (who.index.empty() ? std::string("(no index)") : who.index);
            text += who.name.empty() ? "\n" : " " + who.name + "\n";
        }
        for (const KeyChange& change : item.keys) {
            text += "    " + keyWords(change);
            // Reordered and respelled keys are changes of the record as a whole and carry no
            // values.
            if (change.kind != KeyChangeKind::Reordered &&
                change.kind != KeyChangeKind::Respelled) {
                text += ": ";
                appendValue(text, change.oldValue);
                text += " -> ";
                appendValue(text, change.newValue);
            }
            text += '\n';
        }
        // Writing in chunks keeps the buffer near 512 KiB however large the diff is.
        if (text.size() >= kFlushBytes) {
            out.write(text.data(), std::streamsize(text.size()));
            text.clear();
        }
    }
    // Writes the rest, which after the loop is under kFlushBytes unless the summary alone is
    // larger.
    out.write(text.data(), std::streamsize(text.size()));
}

bool fitsInMemory(const DiffOptions& options) {
    const std::optional<std::uint64_t> available = availableMemoryBytes();
    // When free memory cannot be found out, the comparison goes ahead.
    if (!available) return true;
    std::uint64_t needed = 0;
    for (const std::string* file : {&options.oldFile, &options.newFile}) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(pathOfArgument(*file), error);
        // A file whose size cannot be read adds 0; the read below reports that file itself.
        if (!error) needed += size;
    }
    // The sum of both sizes must not exceed the free memory, e.g. two files of 300 MB each need
    // 600 MB.
    return needed <= *available;
}

}  // namespace

int runDiff(const DiffOptions& options, std::ostream& out, std::ostream& err) {
    if (!fitsInMemory(options)) {
        err << "qm318 diff: not enough free memory to compare " << options.oldFile << " and "
            << options.newFile << "; close other programs and try again\n";
        return kExitTrouble;
    }
    // The two files are read and cut at once, each on a thread of its own.
    RecordsResult oldResult;
    // The old file is read on a second thread while this one reads the new file; join waits for it
    // before either result is looked at.
    std::thread oldReader(
        [&] { oldResult = readDataFileRecords(pathOfArgument(options.oldFile)); });
    RecordsResult newResult = readDataFileRecords(pathOfArgument(options.newFile));
    oldReader.join();
    // The old file is checked first, and only the first failure is reported.
    for (const auto& [file, result] :
         {std::pair{&options.oldFile, &oldResult}, std::pair{&options.newFile, &newResult}}) {
        if (!result->records) {
            err << "qm318: " << *file << ": " << describe(*result) << '\n';
            return kExitTrouble;
        }
    }

    KeySelection selection;
    selection.columnsOnly = options.columnsOnly;
    for (const std::string& key : options.keysUtf8)
        selection.keys.push_back(utf8ToGbk(key));
    const DataFileRecords& oldFile = *oldResult.records;
    const DataFileRecords& newFile = *newResult.records;
    const DataFileDiff diff = diffDataFiles(oldFile, newFile, selection);
    switch (options.format) {
        case DiffFormat::Text: writeText(out, diff, oldFile, newFile); break;
        case DiffFormat::Tsv: writeRows(out, RowFormat::Tsv, diff, oldFile, newFile); break;
        case DiffFormat::JsonLines:
            writeRows(out, RowFormat::JsonLines, diff, oldFile, newFile);
            break;
    }
    // Flushed before good() is checked, so a failed final write still gives status 2.
    out.flush();
    if (!out.good()) return kExitTrouble;
    // Any item is a difference, including a header item or a reordering.
    return diff.items.empty() ? 0 : kExitDifferent;
}

}  // namespace qm318::cli
