#pragma once
// qm318 diff: what changed from one data file to another.

#include <ostream>
#include <string>
#include <vector>

namespace qm318::cli {

enum class DiffFormat { Text, Tsv, JsonLines };

struct DiffOptions {
    std::string oldFile;
    std::string newFile;
    DiffFormat format = DiffFormat::Text;
    bool columnsOnly = false;           // only the changes of the 32 columns' keys
    std::vector<std::string> keysUtf8;  // only the changes of these keys; empty: of any key
};

// Text: a summary, then one block per weapon added (+), removed (-) or changed (~), with a line
// per changed key. TSV and JSON lines: one row per change (status, index, name, key, old value,
// new value). 0 when the files do not differ in what was asked for, 1 when they do, 2 when one
// cannot be read or is not a data file (one line on err).
int runDiff(const DiffOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qm318::cli
