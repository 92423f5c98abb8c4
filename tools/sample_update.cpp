// The update of a sample file, as a game update could make it, and the list of what it changed.

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample_data.h"
#include "sample_draw.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

// Each record begins with a line holding exactly this text followed by the file's line break;
// parse looks for it and the writer puts it back.
constexpr std::string_view kHead = "(Weapon";

// The lines of a text, without their line breaks (LF or CR LF).
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // Without a further LF this is npos, so substr takes the rest and the loop stops below; a
        // trailing line break therefore adds no empty line.
        const std::size_t lineFeed = text.find('\n');
        std::string_view line = text.substr(0, lineFeed);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lineFeed == std::string_view::npos) break;
        text.remove_prefix(lineFeed + 1);
    }
    return lines;
}

// A key line as the sample writes them: " (KEY VALUE )".
struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLineOf(std::string_view line) {
    // For " (Damage 40 )" (13 chars) the first blank after index 2 is at 8, giving key "Damage"
    // and value "40"; the check on blank + 3 rejects lines too short to hold anything between that
    // blank and " )".
    if (!line.starts_with(" (") || !line.ends_with(" )")) return std::nullopt;
    const std::size_t blank = line.find(' ', 2);
    if (blank == std::string_view::npos || blank + 3 > line.size()) return std::nullopt;
    return KeyLine{line.substr(2, blank - 2), line.substr(blank + 1, line.size() - blank - 3)};
}

std::string keyLine(std::string_view key, std::string_view value) {
    return " (" + std::string(key) + " " + std::string(value) + " )";
}

// Another value than this one: a quoted one gets "_v2" before its extension (or its closing
// quote), a number's last digit goes one up (9 to 0).
std::string otherValue(std::string_view value) {
    // A quoted "gun.dtx" (9 chars) has its dot 5 from the end, so it becomes a quoted
    // "gun_v2.dtx"; a dot further from the end, or none, puts "_v2" just before the closing quote.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        const std::size_t dot = value.rfind('.');
        const std::size_t at =
            dot != std::string_view::npos && value.size() - dot <= 5 ? dot : value.size() - 1;
        return std::string(value.substr(0, at)) + "_v2" + std::string(value.substr(at));
    }
    std::string other(value);
    char& last = other.back();
    // "129" becomes "120" and "abc" becomes "abc1"; the new value only has to differ from the old
    // one.
    if (last >= '0' && last <= '9') {
        last = last == '9' ? '0' : char(last + 1);
    } else {
        other += '1';
    }
    return other;
}

// The table's name cell, when the line is the WeaponName line: between its first two quotes.
std::optional<std::string_view> nameIn(std::string_view line) {
    const std::optional<KeyLine> key = keyLineOf(line);
    if (!key || key->key != "WeaponName") return std::nullopt;
    // Takes the text from just after the opening quote to the next quote, so a value quoted "AK"
    // gives AK.
    return key->value.substr(1, key->value.find('"', 1) - 1);
}

// A template so it takes both the original line views and the kept std::string lines of
// changeRecord; gives an empty view when no WeaponName line exists.
template <typename Lines>
std::string_view nameOf(const Lines& lines) {
    for (const std::string_view line : lines) {
        if (const std::optional<std::string_view> name = nameIn(line)) return *name;
    }
    return {};
}

struct Record {
    std::string_view text;  // after its "(Weapon" line, up to the next one
    std::string index;      // GBK
    std::string name;
};

struct Parsed {
    std::string_view header;
    std::vector<Record> records;
};

// The returned views point into `original`, which must outlive the result.
Parsed parse(std::string_view original, std::string_view eol) {
    const std::string head = std::string(kHead) + std::string(eol);
    std::vector<std::size_t> heads;
    // A match counts only at the start of the text or right after an LF, so "(Weapon" inside
    // another line starts no record; if eol does not match the file, no records are found and
    // everything becomes header.
    for (std::size_t at = original.find(head); at != std::string_view::npos;
         at = original.find(head, at + 1)) {
        if (at == 0 || original[at - 1] == '\n') heads.push_back(at);
    }
    Parsed parsed;
    parsed.header = original.substr(0, heads.empty() ? original.size() : heads.front());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        // The record's text leaves out its head line and runs up to the next head or the end of
        // the text.
        const std::size_t begin = heads[k] + head.size();
        const std::size_t end = k + 1 < heads.size() ? heads[k + 1] : original.size();
        Record record{original.substr(begin, end - begin), {}, {}};
        const std::vector<std::string_view> lines = linesOf(record.text);
        for (const std::string_view line : lines) {
            const std::optional<KeyLine> key = keyLineOf(line);
            // With several WeaponIndex lines the last one wins; with none the index stays empty.
            if (key && key->key == "WeaponIndex") record.index = std::string(key->value);
        }
        record.name = std::string(nameOf(lines));
        parsed.records.push_back(std::move(record));
    }
    return parsed;
}

// Changes values and keys of one record: returns its new lines, and adds its changes to `changes`
// in the order qm318 diff lists them.
std::vector<std::string> changeRecord(const Record& record, Draw& draw,
                                      std::vector<SampleChange>& changes) {
    const std::vector<std::string_view> lines = linesOf(record.text);
    std::vector<std::size_t> keyLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<KeyLine> key = keyLineOf(lines[i]);
        if (key && key->key != "WeaponIndex") keyLines.push_back(i);
    }
    // Swaps each position with one drawn by draw.below(i), then keeps as many of the shuffled key
    // lines as draw.between(1, 3) gives, never more than exist; WeaponIndex is never picked, so
    // the index the change list reports stays the same.
    for (std::size_t i = keyLines.size(); i > 1; --i)
        std::swap(keyLines[i - 1], keyLines[draw.below(i)]);
    keyLines.resize(std::min<std::size_t>(keyLines.size(), std::size_t(draw.between(1, 3))));

    // Per line of the record: kept, changed (its new line) or removed.
    enum class Fate { Kept, Changed, Removed };
    std::vector<Fate> fates(lines.size(), Fate::Kept);
    std::vector<std::string> newLines(lines.begin(), lines.end());
    for (const std::size_t i : keyLines) {
        const KeyLine key = *keyLineOf(lines[i]);
        // WeaponName is never removed, so nameOf(kept) below still finds the record's name,
        // possibly with its new value.
        if (key.key != "WeaponName" && draw.percent(30)) {
            fates[i] = Fate::Removed;
        } else {
            fates[i] = Fate::Changed;
            newLines[i] = keyLine(key.key, otherValue(key.value));
        }
    }
    // Sometimes a key no sample record has, right after the last key line.
    std::optional<std::size_t> added;
    if (draw.percent(40)) {
        added = 0;
        // Points just past the last key line of any kind, or stays 0 when the record has none, so
        // the new key then goes before the first line.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (keyLineOf(lines[i])) added = i + 1;
        }
    }

    std::vector<std::string> result;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (fates[i] != Fate::Removed) kept.push_back(newLines[i]);
    }
    // Changes report the name the record has after the update, in UTF-8.
    const std::string name = gbkToUtf8(nameOf(kept));
    const auto change = [&](std::string key, std::string_view oldValue, std::string_view newValue) {
        changes.push_back({"changed", record.index, name, std::move(key), gbkToUtf8(oldValue),
                           gbkToUtf8(newValue)});
    };
    const std::string seasonValue = std::to_string(draw.between(1, 9));
    // Runs one step past the last line so that `added` equal to lines.size() still puts the new
    // key at the end; an empty `added` never equals i. The added key is listed at its place,
    // changed lines in line order.
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i == added) {
            result.push_back(keyLine("SeasonNumber", seasonValue));
            change("SeasonNumber", {}, seasonValue);
        }
        if (i == lines.size()) break;
        if (fates[i] == Fate::Removed) continue;
        result.push_back(newLines[i]);
        if (fates[i] == Fate::Changed) {
            const KeyLine before = *keyLineOf(lines[i]);
            change(std::string(before.key), before.value, keyLineOf(newLines[i])->value);
        }
    }
    // Removed keys are listed after all added and changed ones, each with an empty new value.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (fates[i] != Fate::Removed) continue;
        const KeyLine before = *keyLineOf(lines[i]);
        change(std::string(before.key), before.value, {});
    }
    return result;
}

// The record with two neighbouring key lines swapped, or nothing when it has no such pair.
std::optional<std::vector<std::string>> swapTwoKeys(const Record& record, Draw& draw) {
    const std::vector<std::string_view> views = linesOf(record.text);
    std::vector<std::string> lines(views.begin(), views.end());
    std::vector<std::size_t> pairs;
    // Only directly neighbouring key lines count; a record without such a pair gives nothing.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (keyLineOf(lines[i]) && keyLineOf(lines[i + 1])) pairs.push_back(i);
    }
    if (pairs.empty()) return std::nullopt;
    const std::size_t at = pairs[draw.below(pairs.size())];
    std::swap(lines[at], lines[at + 1]);
    return lines;
}

// A copy of the record under another index and name.
std::vector<std::string> copyAs(const Record& record, const std::string& index,
                                const std::string& name) {
    std::vector<std::string> lines;
    for (const std::string_view line : linesOf(record.text)) {
        const std::optional<KeyLine> key = keyLineOf(line);
        // Every other line, key or not, is copied as it is; the name gets its quotes added here.
        if (key && key->key == "WeaponIndex") {
            lines.push_back(keyLine(key->key, index));
        } else if (key && key->key == "WeaponName") {
            lines.push_back(keyLine(key->key, "\"" + name + "\""));
        } else {
            lines.emplace_back(line);
        }
    }
    return lines;
}

// The text before the first record with its record count and list version changed.
std::string changeHeader(std::string_view header, std::size_t records,
                         std::vector<SampleChange>& changes) {
    std::string result;
    for (const std::string_view line : linesOf(header)) {
        std::string newLine(line);
        // The text from the first comma on is kept. The change is recorded only when the count
        // actually differs from the old one.
        if (line.starts_with("; records: ")) {
            const std::size_t comma = line.find(',');
            newLine = "; records: " + std::to_string(records) + std::string(line.substr(comma));
            if (newLine != line) {
                changes.push_back({"header", "", "", "(line)", std::string(line), newLine});
            }
        } else if (const std::optional<KeyLine> key = keyLineOf(line);
                   key && key->key == "ListVersion") {
            // ListVersion always gets a new value and is always listed as a change.
            const std::string version = otherValue(key->value);
            newLine = keyLine(key->key, version);
            changes.push_back({"header", "", "", "ListVersion", std::string(key->value), version});
        }
        // Lines are joined with LF whatever the file used; the caller splits them again and writes
        // its own line break.
        result += newLine + "\n";
    }
    return result;
}

}  // namespace

SampleUpdate generateSampleUpdate(std::string_view original, const SampleOptions& options) {
    const std::string_view eol = options.crlf ? "\r\n" : "\n";
    const Parsed parsed = parse(original, eol);
    const std::vector<Record>& records = parsed.records;
    const std::size_t count = records.size();
    Draw draw(options.seed + 7919);

    // Which records change, go, swap two keys or move: distinct ones, never the last.
    std::vector<std::size_t> pool(count > 0 ? count - 1 : 0);
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = i;
    for (std::size_t i = pool.size(); i > 1; --i)
        std::swap(pool[i - 1], pool[draw.below(i)]);
    enum class Fate { Kept, Changed, Removed, Swapped, Moved };
    std::vector<Fate> fates(count, Fate::Kept);
    std::size_t taken = 0;
    // Each fate takes the next unused entries of the shuffled pool, so no record gets two fates;
    // when the pool runs out, later fates get fewer or none. For 300 records: 6 changed, 2
    // removed, 1 swapped, 3 moved, and 3 added below.
    const auto take = [&](std::size_t wanted, Fate fate) {
        for (; wanted > 0 && taken < pool.size(); --wanted)
            fates[pool[taken++]] = fate;
    };
    take(std::max<std::size_t>(3, count / 50), Fate::Changed);
    take(std::max<std::size_t>(1, count / 150), Fate::Removed);
    take(1, Fate::Swapped);
    take(std::max<std::size_t>(1, count / 100), Fate::Moved);
    const std::size_t removed = std::size_t(std::count(fates.begin(), fates.end(), Fate::Removed));
    const std::size_t added = count == 0 ? 0 : std::max<std::size_t>(2, count / 100);

    // The update's records in order: a record of the original, or one of `made`.
    struct Item {
        std::size_t original = SIZE_MAX;
        const std::vector<std::string>* lines = nullptr;  // changed, swapped or added
        std::vector<SampleChange> changes;
    };
    // A deque keeps references to its elements valid when more are added at its end, so the
    // pointers in Item stay good while `made` grows.
    std::deque<std::vector<std::string>> made;
    std::vector<Item> items;
    std::vector<Item> moved;
    for (std::size_t r = 0; r < count; ++r) {
        Item item{r, nullptr, {}};
        if (fates[r] == Fate::Changed) {
            item.lines = &made.emplace_back(changeRecord(records[r], draw, item.changes));
        } else if (fates[r] == Fate::Swapped) {
            // A record with no pair of neighbouring key lines is written as it was and reports no
            // change.
            if (std::optional<std::vector<std::string>> swapped = swapTwoKeys(records[r], draw)) {
                item.lines = &made.emplace_back(std::move(*swapped));
                item.changes.push_back({"changed", records[r].index, gbkToUtf8(records[r].name),
                                        "(keys reordered)", "", ""});
            }
        }
        // Removed records get no item; they are listed at the very end of the changes.
        if (fates[r] == Fate::Removed) continue;
        (fates[r] == Fate::Moved ? moved : items).push_back(std::move(item));
    }
    // New weapons under indices past the last one, and moved records, anywhere before the last.
    std::int64_t nextIndex = 0;
    // New indices start above the largest WeaponIndex, parsed with std::stoll.
    for (const Record& record : records)
        nextIndex = std::max<std::int64_t>(nextIndex, std::stoll(record.index));
    for (std::size_t k = 0; k < added; ++k) {
        // The model is any record but the last when there are at least two; with count 0, `added`
        // is 0 and this loop never runs.
        const Record& model = records[draw.below(count > 1 ? count - 1 : 1)];
        const std::string index = std::to_string(nextIndex += 1 + std::int64_t(draw.below(3)));
        // The name stays in GBK like the original names and is converted to UTF-8 only for the
        // change list.
        const std::string name = model.name + utf8ToGbk(" 新");
        Item item{SIZE_MAX, &made.emplace_back(copyAs(model, index, name)), {}};
        item.changes.push_back({"added", index, gbkToUtf8(name), "", "", ""});
        moved.push_back(std::move(item));
    }
    for (Item& item : moved) {
        const std::size_t at = draw.below(items.size());  // never after the last record
        items.insert(items.begin() + std::ptrdiff_t(at), std::move(item));
    }

    SampleUpdate update;
    // The update writes its lines with the other line break than the original: LF when the
    // original used CR LF, CR LF otherwise.
    const std::string newEol = options.crlf ? "\n" : "\r\n";
    const auto writeLine = [&](std::string_view line) {
        update.bytes += line;
        update.bytes += newEol;
    };
    // The new count is original records minus removed plus added, e.g. 300 - 2 + 3 = 301; header
    // changes come first in the list.
    const std::string header = changeHeader(parsed.header, count - removed + added, update.changes);
    for (const std::string_view line : linesOf(header))
        writeLine(line);
    for (const Item& item : items) {
        // Every record, kept or new, gets its head line back, since parse leaves it out of the
        // record text.
        writeLine(kHead);
        if (item.lines) {
            for (const std::string& line : *item.lines)
                writeLine(line);
        } else {
            for (const std::string_view line : linesOf(records[item.original].text))
                writeLine(line);
        }
        // Each record's changes follow in the order the records are written, so moved and added
        // records are listed where they landed.
        update.changes.insert(update.changes.end(), item.changes.begin(), item.changes.end());
    }
    // Removed records come last, in their original order.
    for (std::size_t r = 0; r < count; ++r) {
        if (fates[r] != Fate::Removed) continue;
        update.changes.push_back(
            {"removed", records[r].index, gbkToUtf8(records[r].name), "", "", ""});
    }
    return update;
}

}  // namespace qm318
