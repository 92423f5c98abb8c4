#pragma once
// Which record of one data file is which record of another.
//
// Records are matched by their index cell; where an index occurs more than once in a file, its
// records are matched in file order, first with first. Records without an index are matched by
// their name when that name is unique among the records without an index in both files, else with
// a record of the same lines (see sameLines), again first with first. The rest are the records
// the other file lacks.

#include <cstdint>
#include <vector>

#include "compare/data_file_records.h"

namespace qm318 {

inline constexpr std::uint32_t kUnmatched = UINT32_MAX;

struct RecordMatch {
    std::vector<std::uint32_t> newOfOld;  // per old record, its new record or kUnmatched
    std::vector<std::uint32_t> oldOfNew;  // per new record, its old record or kUnmatched
};

RecordMatch matchRecords(const DataFileRecords& oldFile, const DataFileRecords& newFile);

}  // namespace qm318
