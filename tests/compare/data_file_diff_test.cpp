// Comparing two data files: which weapons were added, removed and changed, and which keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/data_file_diff.h"

namespace qm318 {
namespace {

// Cuts records from the bytes and records a test failure if cutting reports an error; the records
// are then moved out of the result.
DataFileRecords recordsOf(std::string_view bytes) {
    RecordsResult result = cutDataFileRecords(TextBuffer(bytes));
    EXPECT_EQ(result.error, RecordsError::None);
    return std::move(*result.records);
}

// An empty value shows as (none), which marks the missing side of a key that was added or removed.
std::string valueOr(std::string_view value) {
    return value.empty() ? "(none)" : std::string(value);
}

// The diff as lines: "+ INDEX NAME", "- INDEX NAME", "~ INDEX NAME" or "~ (header)", each changed
// one followed by "  KEY: OLD -> NEW" lines.
std::vector<std::string> lines(const DataFileDiff& diff, const DataFileRecords& oldFile,
                               const DataFileRecords& newFile) {
    std::vector<std::string> out;
    // Removed items are looked up in the old file by their old record number, all others in the
    // new file by their new record number.
    for (const ItemChange& item : diff.items) {
        const bool old = item.status == ItemStatus::Removed;
        const DataFileRecords& file = old ? oldFile : newFile;
        const std::uint32_t record = old ? item.oldRecord : item.newRecord;
        // The sign is + for added, - for removed and ~ for any other status.
        const char sign = item.status == ItemStatus::Added ? '+' : old ? '-' : '~';
        out.push_back(
            std::string(1, sign) + " " +
            (item.header ? "(header)"
                         : std::string(file.index(record)) + " " + std::string(file.name(record))));
        for (const KeyChange& change : item.keys) {
            if (change.kind == KeyChangeKind::Reordered) {
                out.push_back("  (keys reordered)");
            } else if (change.kind == KeyChangeKind::Respelled) {
                out.push_back("  (keys respelled)");
            } else {
                // An empty key belongs to a line that holds no key, such as a comment or a closing
                // bracket, and prints as (line).
                const std::string key = change.key.empty() ? "(line)" : std::string(change.key);
                out.push_back("  " + key + ": " + valueOr(change.oldValue) + " -> " +
                              valueOr(change.newValue));
            }
        }
    }
    return out;
}

// Builds one record: the head, then an index line and a name line, each only when given, then rest
// verbatim; weapon("1", "A") gives the head, (WeaponIndex 1 ) and (WeaponName "A" ), each ending
// in LF.
std::string weapon(std::string_view index, std::string_view name, std::string_view rest = {}) {
    std::string text = "(Weapon\n";
    if (!index.empty()) text += " (WeaponIndex " + std::string(index) + " )\n";
    if (!name.empty()) text += " (WeaponName \"" + std::string(name) + "\" )\n";
    return text + std::string(rest);
}

struct Case {
    const char* what;
    std::string oldBytes;
    std::string newBytes;
    std::vector<std::string> expected;
};

TEST(DataFileDiff, ReportsWhatChangedWeaponByWeaponAndKeyByKey) {
    // Traced for the records without an index: N is unique in both files and matches by name,
    // giving V: 1 -> 2; the old and new D without V match by their equal lines, leaving old D with
    // V 1 and new D with V 9 unmatched, so they show as added and removed. An empty index leaves
    // two spaces after the sign.
    const std::vector<Case> cases = {
        {"a weapon added, one removed, one changed; removed ones come last",
         weapon("1", "A") + weapon("2", "B", " (Damage 1 )\n"),
         weapon("2", "B", " (Damage 2 )\n") + weapon("3", "C"),
         {"~ 2 B", "  Damage: 1 -> 2", "+ 3 C", "- 1 A"}},
        {"records moved, and LF against CR LF: no difference",
         weapon("1", "A", " (Damage 1 )\n") + weapon("2", "B"),
         "(Weapon\r\n (WeaponIndex 2 )\r\n (WeaponName \"B\" )\r\n\r\n"
         "(Weapon\r\n (WeaponIndex 1 )\r\n (WeaponName \"A\" )\r\n (Damage 1 )\r\n",
         {}},
        {"an index that occurs several times is matched first with first",
         weapon("5", "X", " (V 1 )\n") + weapon("5", "X", " (V 2 )\n"),
         weapon("5", "X", " (V 1 )\n") + weapon("5", "X", " (V 3 )\n") + weapon("5", "Y"),
         {"~ 5 X", "  V: 2 -> 3", "+ 5 Y"}},
        {"records without an index: by a unique name, else by the same lines",
         weapon("", "N", " (V 1 )\n") + weapon("", "D", " (V 1 )\n") + weapon("", "D"),
         weapon("", "D") + weapon("", "N", " (V 2 )\n") + weapon("", "D", " (V 9 )\n"),
         {"~  N", "  V: 1 -> 2", "+  D", "-  D"}},
        {"a key that occurs several times is compared occurrence by occurrence",
         weapon("1", "A", " (Sound a )\n (Sound b )\n"),
         weapon("1", "A", " (sound a )\n (Sound c )\n (SOUND d )\n"),
         {"~ 1 A", "  Sound: b -> c", "  SOUND: (none) -> d"}},
        {"keys added and removed, in the new record's order, the removed ones last",
         weapon("1", "A", " (Gone 1 )\n (Same 1 )\n (Also 2 )\n"),
         weapon("1", "B", " (New 3 )\n (Same 1 )\n"),
         {"~ 1 B", "  WeaponName: \"A\" -> \"B\"", "  New: (none) -> 3", "  Gone: 1 -> (none)",
          "  Also: 2 -> (none)"}},
        {"keys reordered, when nothing else changed",
         weapon("1", "A", " (P 1 )\n (Q 2 )\n") + weapon("2", "B", " (P 1 )\n (Q 2 )\n"),
         weapon("1", "A", " (Q 2 )\n (P 1 )\n") + weapon("2", "B", " (Q 3 )\n (P 1 )\n"),
         {"~ 1 A", "  (keys reordered)", "~ 2 B", "  Q: 2 -> 3"}},
        {"keys respelled in another letter case",
         weapon("1", "A", " (Damage 1 )\n"),
         weapon("1", "A", " (DAMAGE 1 )\n"),
         {"~ 1 A", "  (keys respelled)"}},
        {"lines that are no key lines, and the text before the first record",
         "; version 1\n(WeaponList\n (ListVersion 1 )\n" + weapon("1", "A", ")\n"),
         "; version 2\n(WeaponList\n (ListVersion 2 )\n" + weapon("1", "A", "  )\n"),
         {"~ (header)", "  (line): ; version 1 -> ; version 2", "  ListVersion: 1 -> 2", "~ 1 A",
          "  (line): ) ->   )"}},
        {"an empty file against a file of one weapon", "", weapon("1", "A"), {"+ 1 A"}},
        {"a file of one weapon against an empty file", weapon("1", "A"), "", {"- 1 A"}},
        {"two empty files", "", "", {}},
    };
    // In the repeated-index case, the two old records with index 5 pair in order with the first
    // two new ones, so only V: 2 -> 3 differs, and the third new record, Y, is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataFileRecords oldFile = recordsOf(c.oldBytes);
        const DataFileRecords newFile = recordsOf(c.newBytes);
        // Whole vectors are compared, so the order of items and of key lines is checked along with
        // their content.
        EXPECT_EQ(lines(diffDataFiles(oldFile, newFile), oldFile, newFile), c.expected);
    }
}

TEST(DataFileDiff, SummaryCountsWeaponsAndTheColumnsTheyChanged) {
    const DataFileRecords oldFile = recordsOf(
        "; a\n" + weapon("1", "A", " (Damage 1 )\n") + weapon("2", "B") + weapon("3", "C") +
        weapon("4", "D", " (WLeftHandChangeModelFileName2 \"x\" )\n") + weapon("5", "E"));
    const DataFileRecords newFile = recordsOf(
        "; b\n" + weapon("1", "A", " (Damage 2 )\n") + weapon("2", "B2") + weapon("3", "C") +
        weapon("4", "D2", " (WLeftHandChangeModelFileName2 \"y\" )\n") + weapon("6", "F"));
    // Weapon 6 is added and 5 removed; 1 changes Damage, 2 its name, 4 its name and a key, making
    // three changed, and 3 stays the same, while the lines ; a and ; b change the header.
    const DiffSummary summary = diffDataFiles(oldFile, newFile).summary;
    EXPECT_EQ(summary.added, 1u);
    EXPECT_EQ(summary.removed, 1u);
    EXPECT_EQ(summary.changed, 3u);
    EXPECT_EQ(summary.unchanged, 1u);
    EXPECT_TRUE(summary.headerChanged);
    // Zero-initialized, so only the columns set below may count changes: the name column for
    // weapons 2 and 4, and column 26 for weapon 4's key; Damage counts in no column.
    std::array<std::size_t, kColumnCount> columns{};
    columns[kColumnName] = 2;
    columns[26] = 1;  // W左手更改模型路径 takes keys that begin with its own
    EXPECT_EQ(summary.columns, columns);
}

TEST(DataFileDiff, ASelectionOfKeysLeavesTheOtherChangesOut) {
    const DataFileRecords oldFile =
        recordsOf("; a\n" + weapon("1", "A", " (Damage 1 )\n (Range 1 )\n") +
                  weapon("2", "B", " (P 1 )\n (Q 1 )\n") + weapon("3", "C", " (Range 1 )\n"));
    const DataFileRecords newFile =
        recordsOf("; b\n" + weapon("1", "A2", " (Damage 2 )\n (Range 2 )\n") +
                  weapon("2", "B", " (Q 1 )\n (P 1 )\n") + weapon("3", "C", " (Range 2 )\n") +
                  weapon("4", "D"));
    struct Selected {
        KeySelection selection;
        std::vector<std::string> expected;
    };
    // The cases show the two members of a selection: with true, only table columns are compared,
    // all of them when the list is empty, so Damage selects nothing; with false, just the listed
    // keys are compared, matched whatever their letter case and printed in the file's spelling.
    // Added weapons appear under every selection here.
    const std::vector<Selected> cases = {
        {{true, {}}, {"~ 1 A2", "  WeaponName: \"A\" -> \"A2\"", "+ 4 D"}},
        {{false, {"damage", "RANGE"}},
         {"~ 1 A2", "  Damage: 1 -> 2", "  Range: 1 -> 2", "~ 3 C", "  Range: 1 -> 2", "+ 4 D"}},
        {{true, {"Damage"}}, {"+ 4 D"}},  // Damage is no column
    };
    for (const Selected& c : cases) {
        const DataFileDiff diff = diffDataFiles(oldFile, newFile, c.selection);
        EXPECT_EQ(lines(diff, oldFile, newFile), c.expected);
        // The comment lines ; a and ; b differ, yet none of these selections reports the header.
        EXPECT_FALSE(diff.summary.headerChanged);
        // Weapons 1 to 3 are matched in both files and each counts as changed or unchanged under
        // the selection; weapon 2, whose keys were only reordered, is listed under none of them.
        EXPECT_EQ(diff.summary.changed + diff.summary.unchanged, 3u);
    }
}

// Enough records for the comparison to run on two threads: the items still come in file order.
TEST(DataFileDiff, LargeFilesKeepTheNewFilesOrder) {
    std::string oldBytes;
    std::string newBytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string index = std::to_string(i);
        oldBytes += weapon(index, "W", " (V 1 )\n");
        // i % 7 == 0 holds for 0, 7, ..., 4998, so 715 of the 5000 weapons change, spread over the
        // whole file.
        const bool changed = i % 7 == 0;
        newBytes += weapon(index, "W", changed ? " (V 2 )\n" : " (V 1 )\n");
        if (changed) {
            expected.push_back("~ " + index + " W");
            expected.push_back("  V: 1 -> 2");
        }
    }
    const DataFileRecords oldFile = recordsOf(oldBytes);
    const DataFileRecords newFile = recordsOf(newBytes);
    // The expected lines were pushed in index order, so any item reported out of file order fails
    // the comparison.
    EXPECT_EQ(lines(diffDataFiles(oldFile, newFile), oldFile, newFile), expected);
}

}  // namespace
}  // namespace qm318
