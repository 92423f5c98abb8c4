#include "compare/record_matching.h"

#include <string_view>
#include <unordered_map>

#include "compare/record_lines.h"

namespace qm318 {
namespace {

std::uint64_t hashBytes(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A hash of the lines that sameLines compares.
std::uint64_t hashLines(std::string_view text) {
    std::uint64_t hash = hashBytes({});
    forEachLine(text,
                [&](std::string_view line) { hash = hashBytes(line, hashBytes("\n", hash)); });
    return hash;
}

// The old file's records by index: each index's records in file order, handed out one at a time.
// An open-addressing table over the index cells, which are views into the file's text.
class IndexQueues {
public:
    explicit IndexQueues(const DataFileRecords& file) : file_(file), next_(file.recordCount()) {
        std::size_t capacity = 16;
        while (capacity < 2 * file.recordCount())
            capacity *= 2;
        slots_.resize(capacity);
        for (std::uint32_t record = 0; record < file.recordCount(); ++record) {
            if (file.index(record).empty()) continue;
            Slot& slot = slots_[find(file.index(record))];
            next_[record] = kUnmatched;
            if (slot.first == kUnmatched) {
                slot.first = slot.head = record;
            } else {
                next_[slot.tail] = record;
            }
            slot.tail = record;
        }
    }

    // The first record with that index not handed out yet, or kUnmatched.
    std::uint32_t take(std::string_view index) {
        Slot& slot = slots_[find(index)];
        const std::uint32_t record = slot.head;
        if (record != kUnmatched) slot.head = next_[record];
        return record;
    }

private:
    struct Slot {
        std::uint32_t first = kUnmatched;  // the index's first record; kUnmatched: an empty slot
        std::uint32_t head = kUnmatched;   // the first one not handed out yet
        std::uint32_t tail = kUnmatched;   // the last one
    };

    std::size_t find(std::string_view index) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = std::size_t(hashBytes(index)) & mask;
        while (slots_[at].first != kUnmatched && file_.index(slots_[at].first) != index)
            at = (at + 1) & mask;
        return at;
    }

    const DataFileRecords& file_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> next_;  // per record, the next one with its index
};

void match(RecordMatch& result, std::uint32_t oldRecord, std::uint32_t newRecord) {
    result.newOfOld[oldRecord] = newRecord;
    result.oldOfNew[newRecord] = oldRecord;
}

std::vector<std::uint32_t> recordsWithoutIndex(const DataFileRecords& file) {
    std::vector<std::uint32_t> records;
    for (std::uint32_t record = 0; record < file.recordCount(); ++record) {
        if (file.index(record).empty()) records.push_back(record);
    }
    return records;
}

// Per name, the one record that has it, or kUnmatched when several have.
std::unordered_map<std::string_view, std::uint32_t> uniqueNames(
    const DataFileRecords& file, const std::vector<std::uint32_t>& records) {
    std::unordered_map<std::string_view, std::uint32_t> names;
    for (const std::uint32_t record : records) {
        const std::string_view name = file.name(record);
        if (name.empty()) continue;
        const auto [at, added] = names.try_emplace(name, record);
        if (!added) at->second = kUnmatched;
    }
    return names;
}

void matchRecordsWithoutIndex(const DataFileRecords& oldFile, const DataFileRecords& newFile,
                              RecordMatch& result) {
    const std::vector<std::uint32_t> oldRecords = recordsWithoutIndex(oldFile);
    const std::vector<std::uint32_t> newRecords = recordsWithoutIndex(newFile);
    if (oldRecords.empty() || newRecords.empty()) return;

    const auto oldNames = uniqueNames(oldFile, oldRecords);
    const auto newNames = uniqueNames(newFile, newRecords);
    for (const auto& [name, newRecord] : newNames) {
        const auto old = oldNames.find(name);
        if (newRecord != kUnmatched && old != oldNames.end() && old->second != kUnmatched) {
            match(result, old->second, newRecord);
        }
    }

    // The rest by their lines: the old records under the hash of their lines, in file order, each
    // list with the position before which every record is matched already.
    struct Waiting {
        std::vector<std::uint32_t> records;
        std::size_t matched = 0;
    };
    std::unordered_map<std::uint64_t, Waiting> byLines;
    for (const std::uint32_t record : oldRecords) {
        if (result.newOfOld[record] == kUnmatched)
            byLines[hashLines(oldFile.block(record))].records.push_back(record);
    }
    for (const std::uint32_t newRecord : newRecords) {
        if (result.oldOfNew[newRecord] != kUnmatched) continue;
        const std::string_view lines = newFile.block(newRecord);
        const auto waiting = byLines.find(hashLines(lines));
        if (waiting == byLines.end()) continue;
        Waiting& list = waiting->second;
        while (list.matched < list.records.size() &&
               result.newOfOld[list.records[list.matched]] != kUnmatched)
            ++list.matched;
        for (std::size_t k = list.matched; k < list.records.size(); ++k) {
            const std::uint32_t old = list.records[k];
            if (result.newOfOld[old] == kUnmatched && sameLines(oldFile.block(old), lines)) {
                match(result, old, newRecord);
                break;
            }
        }
    }
}

}  // namespace

RecordMatch matchRecords(const DataFileRecords& oldFile, const DataFileRecords& newFile) {
    RecordMatch result;
    result.newOfOld.assign(oldFile.recordCount(), kUnmatched);
    result.oldOfNew.assign(newFile.recordCount(), kUnmatched);
    IndexQueues oldByIndex(oldFile);
    for (std::uint32_t record = 0; record < newFile.recordCount(); ++record) {
        const std::string_view index = newFile.index(record);
        if (index.empty()) continue;
        const std::uint32_t old = oldByIndex.take(index);
        if (old != kUnmatched) match(result, old, record);
    }
    matchRecordsWithoutIndex(oldFile, newFile, result);
    return result;
}

}  // namespace qm318
