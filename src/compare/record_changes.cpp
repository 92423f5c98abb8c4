/*
 * Compares two record texts by parsing each into key and value lines, ordering the line positions
 * by key with compareKeys, and merging the two orders so that equal keys meet occurrence by
 * occurrence. Each difference gets a place: its line in the new record, or, for a removal, the new
 * record's line count plus its line in the old one. Sorting by place then gives the order the
 * header promises. The per-record buffers are thread_local, so the two threads of diffDataFiles
 * never share them.
 */
#include "compare/record_changes.h"

#include <algorithm>
#include <cstdint>

#include "compare/record_lines.h"

namespace qm318 {
namespace {

bool beginsWithKey(std::string_view key, std::string_view prefix) {
    return key.size() >= prefix.size() && sameKey(key.substr(0, prefix.size()), prefix);
}

// One record's lines, and their positions sorted by key (occurrences of a key in line order). Kept
// per thread, so that comparing records allocates nothing once they have grown.
struct SortedLines {
    std::vector<LineItem> items;
    std::vector<std::uint32_t> byKey;

    void read(std::string_view text) {
        items.clear();
        forEachLine(text, [&](std::string_view line) { items.push_back(lineItemOf(line)); });
        byKey.resize(items.size());
        for (std::uint32_t i = 0; i < byKey.size(); ++i)
            byKey[i] = i;
        // The stable sort keeps the occurrences of one key in line order, so the merge pairs the
        // first old occurrence with the first new one, the second with the second, and so on.
        std::stable_sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
            return compareKeys(items[a].key, items[b].key) < 0;
        });
    }
};

// A change and where it goes in the list: changed and added keys by their line in the new record,
// then removed ones by their line in the old record.
struct PlacedChange {
    KeyChange change;
    std::uint64_t place;
};

// The change of the record as a whole when its lines differ but no key changed.
KeyChange wholeRecordChange(const SortedLines& oldLines, const SortedLines& newLines) {
    // This is reached only when the merge paired every line, so both records have the same number
    // of lines and indexing the old lines by the new count stays in range. A pair at the same
    // position whose key or value differs means lines moved. Otherwise only the letter case of
    // keys differs, since sameLines already found the texts unequal.
    for (std::size_t i = 0; i < newLines.items.size(); ++i) {
        const LineItem& a = oldLines.items[i];
        const LineItem& b = newLines.items[i];
        if (!sameKey(a.key, b.key) || a.value != b.value)
            return {KeyChangeKind::Reordered, {}, {}, {}};
    }
    return {KeyChangeKind::Respelled, {}, {}, {}};
}

}  // namespace

bool KeySelection::selects(std::string_view key) const {
    // The empty key is refused below unless every key is selected, and that test comes before any
    // column lookup.
    if (selectsEveryKey()) return true;
    if (key.empty()) return false;
    if (columnsOnly && columnOfKey(key) == kColumnCount) return false;
    return keys.empty() || std::any_of(keys.begin(), keys.end(),
                                       [&](const std::string& k) { return sameKey(k, key); });
}

std::size_t columnOfKey(std::string_view key) {
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        const WeaponColumn& column = kWeaponColumns[c];
        // The first column in kWeaponColumns order whose key matches wins, so a prefix column
        // takes a key only if no earlier column claims it.
        if (sameKey(key, column.key) || (column.keyPrefixMatch && beginsWithKey(key, column.key)))
            return c;
    }
    return kColumnCount;
}

std::vector<KeyChange> compareRecordTexts(std::string_view oldText, std::string_view newText,
                                          const KeySelection& selection) {
    if (sameLines(oldText, newText)) return {};
    thread_local SortedLines oldLines;
    thread_local SortedLines newLines;
    thread_local std::vector<PlacedChange> placed;
    oldLines.read(oldText);
    newLines.read(newText);
    placed.clear();

    bool anyChange = false;
    const std::uint64_t removedPlace = newLines.items.size();
    const auto add = [&](KeyChange change, std::uint64_t place) {
        // anyChange records unselected changes too, so a record whose only changes are unselected
        // returns an empty list instead of a change of the record as a whole.
        anyChange = true;
        if (selection.selects(change.key)) placed.push_back({change, place});
    };
    const std::vector<std::uint32_t>& a = oldLines.byKey;
    const std::vector<std::uint32_t>& b = newLines.byKey;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        const LineItem* oldItem = i < a.size() ? &oldLines.items[a[i]] : nullptr;
        const LineItem* newItem = j < b.size() ? &newLines.items[b[j]] : nullptr;
        // Once one side is used up, the remaining lines of the other side are all added or all
        // removed.
        const int order = !oldItem ? 1 : !newItem ? -1 : compareKeys(oldItem->key, newItem->key);
        if (order < 0) {
            add({KeyChangeKind::Removed, oldItem->key, oldItem->value, {}}, removedPlace + a[i]);
            ++i;
        } else if (order > 0) {
            add({KeyChangeKind::Added, newItem->key, {}, newItem->value}, b[j]);
            ++j;
        } else {
            if (oldItem->value != newItem->value) {
                add({KeyChangeKind::Changed, newItem->key, oldItem->value, newItem->value}, b[j]);
            }
            ++i;
            ++j;
        }
    }
    if (!anyChange) {
        // With a narrowed selection, a pure reordering or respelling is not reported.
        if (!selection.selectsEveryKey()) return {};
        return {wholeRecordChange(oldLines, newLines)};
    }
    // Places are unique, because each new or old line has one, so the unstable sort still gives a
    // fixed order.
    std::sort(placed.begin(), placed.end(),
              [](const PlacedChange& x, const PlacedChange& y) { return x.place < y.place; });
    std::vector<KeyChange> changes;
    changes.reserve(placed.size());
    for (const PlacedChange& p : placed)
        changes.push_back(p.change);
    return changes;
}

}  // namespace qm318
