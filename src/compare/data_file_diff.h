#pragma once
// What changed from one data file to another: the weapons added, removed and changed, and in a
// changed weapon each key line added, removed or given another value.
//
// Weapons are matched as matchRecords does, so where they stand in the file does not matter; a
// matched pair is compared as compareRecordTexts does. The text before the first record is compared
// the same way, as one more item. Weapons added and removed count whatever keys are selected.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/data_file_records.h"
#include "compare/record_changes.h"
#include "compare/record_matching.h"
#include "model/weapon_columns.h"

namespace qm318 {

enum class ItemStatus { Added, Removed, Changed };

// A weapon added, removed or changed, or the changed text before the first record.
struct ItemChange {
    ItemStatus status = ItemStatus::Changed;
    bool header = false;
    std::uint32_t oldRecord = kUnmatched;
    std::uint32_t newRecord = kUnmatched;
    std::vector<KeyChange> keys;  // of a changed one: the changed and added keys in the new
                                  // record's order, then the removed ones in the old record's
};

struct DiffSummary {
    std::size_t added = 0;  // weapons
    std::size_t removed = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    bool headerChanged = false;
    // Per column, the weapons in which a key line of that column changed.
    std::array<std::size_t, kColumnCount> columns{};
};

struct DataFileDiff {
    // The header first, then the weapons in the new file's order, then the removed ones in the old
    // file's order. The texts are views into the two files' texts.
    std::vector<ItemChange> items;
    DiffSummary summary;
};

DataFileDiff diffDataFiles(const DataFileRecords& oldFile, const DataFileRecords& newFile,
                           const KeySelection& selection = {});

}  // namespace qm318
