#pragma once
// The changes from one record's text to another's, key by key.
//
// Both texts are read line by line (see record_lines.h). Lines are compared key by key: a key that
// occurs several times is compared occurrence by occurrence, first with first; a line that is no
// key line counts as an occurrence of the empty key, its whole text the value. The order of the
// lines is a change only when nothing else differs, and then one change of the record as a whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/weapon_columns.h"

namespace qm318 {

enum class KeyChangeKind {
    Added,
    Removed,
    Changed,
    Reordered,  // the same lines in another order
    Respelled,  // the same lines but for the letter case of keys
};

struct KeyChange {
    KeyChangeKind kind = KeyChangeKind::Changed;
    // As the new record spells it (the old one for a removed key); empty for a line that is no key
    // line, and for a change of the record as a whole.
    std::string_view key;
    std::string_view oldValue;  // empty for an added key (a value is never empty)
    std::string_view newValue;  // empty for a removed key
};

// The keys whose changes count.
struct KeySelection {
    bool columnsOnly = false;       // only the keys of the 32 columns
    std::vector<std::string> keys;  // only these, in any letter case; empty: any key

    bool selectsEveryKey() const { return !columnsOnly && keys.empty(); }
    // Whether a change of this key counts; the empty key (a line that is no key line) and a change
    // of the record as a whole count only when every key does.
    bool selects(std::string_view key) const;
};

// The changes from one record's text to another's, as above: nothing when they hold the same lines.
std::vector<KeyChange> compareRecordTexts(std::string_view oldText, std::string_view newText,
                                          const KeySelection& selection = {});

// The column whose cell a key line of this key gives (its key in any letter case; the prefix column
// also for a key that begins with its key), or kColumnCount.
std::size_t columnOfKey(std::string_view key);

}  // namespace qm318
