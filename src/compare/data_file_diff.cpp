/*
 * Builds the diff of two data files by pairing their records with matchRecords, comparing the
 * header texts, then walking the new file's records and finally the old file's unmatched ones. The
 * new records are split at a midpoint, and for large files the two halves are compared on two
 * threads at once. Each thread writes only its own Part, and the parts are joined afterwards in
 * order, so the threads share nothing they write to. Counts are kept per part and summed with
 * addUp.
 */
#include "compare/data_file_diff.h"

#include <bitset>
#include <thread>

namespace qm318 {
namespace {

// Files with fewer records are compared on the calling thread alone.
constexpr std::size_t kRecordsWorthASecondThread = 2048;

// The weapons of the new file from `first` to `end` compared with their old records.
struct Part {
    std::vector<ItemChange> items;
    DiffSummary summary;
};

// Each new record either has no old partner, which makes it an addition counted whatever the
// selection, or is compared with its partner. A pair whose selected keys show no change counts as
// unchanged even when unselected keys differ.
void compareWeapons(const DataFileRecords& oldFile, const DataFileRecords& newFile,
                    const RecordMatch& match, const KeySelection& selection, std::uint32_t first,
                    std::uint32_t end, Part& part) {
    for (std::uint32_t record = first; record < end; ++record) {
        const std::uint32_t old = match.oldOfNew[record];
        if (old == kUnmatched) {
            part.items.push_back({ItemStatus::Added, false, kUnmatched, record, {}});
            ++part.summary.added;
            continue;
        }
        std::vector<KeyChange> keys =
            compareRecordTexts(oldFile.block(old), newFile.block(record), selection);
        if (keys.empty()) {
            ++part.summary.unchanged;
            continue;
        }
        ++part.summary.changed;
        // The bitset counts a column once per weapon even when several of its key lines changed:
        // two changed keys that both give column 5 add 1 to columns[5]. The empty key, from a line
        // that is no key line or from a change of the record as a whole, is given no column.
        std::bitset<kColumnCount> columns;
        for (const KeyChange& change : keys) {
            const std::size_t column = change.key.empty() ? kColumnCount : columnOfKey(change.key);
            if (column < kColumnCount) columns.set(column);
        }
        for (std::size_t c = 0; c < kColumnCount; ++c)
            part.summary.columns[c] += columns[c] ? 1 : 0;
        part.items.push_back({ItemStatus::Changed, false, old, record, std::move(keys)});
    }
}

void addUp(DiffSummary& total, const DiffSummary& part) {
    total.added += part.added;
    total.removed += part.removed;
    total.changed += part.changed;
    total.unchanged += part.unchanged;
    for (std::size_t c = 0; c < kColumnCount; ++c)
        total.columns[c] += part.columns[c];
}

}  // namespace

DataFileDiff diffDataFiles(const DataFileRecords& oldFile, const DataFileRecords& newFile,
                           const KeySelection& selection) {
    const RecordMatch match = matchRecords(oldFile, newFile);
    DataFileDiff diff;
    std::vector<KeyChange> header =
        compareRecordTexts(oldFile.header(), newFile.header(), selection);
    if (!header.empty()) {
        diff.summary.headerChanged = true;
        diff.items.push_back(
            {ItemStatus::Changed, true, kUnmatched, kUnmatched, std::move(header)});
    }

    // The new file's records in two halves at once, each into a part of its own, so that the
    // items stay in the new file's order.
    const auto records = std::uint32_t(newFile.recordCount());
    // For 5000 records half is 2500, so a second thread takes records 0 to 2500 and this thread
    // takes 2500 to 5000. Below 2048 records half is 0, no thread starts, and this thread covers 0
    // to records.
    const std::uint32_t half = records >= kRecordsWorthASecondThread ? records / 2 : 0;
    Part parts[2];
    std::thread firstHalf;
    if (half > 0) {
        firstHalf = std::thread(
            [&] { compareWeapons(oldFile, newFile, match, selection, 0, half, parts[0]); });
    }
    compareWeapons(oldFile, newFile, match, selection, half, records, parts[1]);
    // The join must come before parts[0] is read. When no thread was started, firstHalf is
    // default-constructed and not joinable.
    if (firstHalf.joinable()) firstHalf.join();
    for (Part& part : parts) {
        addUp(diff.summary, part.summary);
        diff.items.insert(diff.items.end(), std::make_move_iterator(part.items.begin()),
                          std::make_move_iterator(part.items.end()));
    }

    // Removals come last, in the old file's order, after every new record has been placed.
    for (std::uint32_t record = 0; record < oldFile.recordCount(); ++record) {
        if (match.newOfOld[record] != kUnmatched) continue;
        diff.items.push_back({ItemStatus::Removed, false, record, kUnmatched, {}});
        ++diff.summary.removed;
    }
    return diff;
}

}  // namespace qm318
