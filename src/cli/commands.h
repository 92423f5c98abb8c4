#pragma once
// The qm318 subcommands. Each returns the process exit status: 0 done, 1 nothing found, 2 bad
// input (a file that cannot be loaded, a pattern that does not compile).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "browse/search.h"
#include "browse/sort_order.h"
#include "cli/table_output.h"
#include "export/export_jobs.h"

namespace qm318::cli {

struct TableOptions {
    std::string file;
    bool allRows = false;
    RowFormat format = RowFormat::JsonLines;
    std::optional<SortKey> sort;  // file order without it
};
int runTable(const TableOptions& options, std::ostream& out, std::ostream& err);

struct SearchOptions {
    std::string file;
    std::string queryUtf8;
    bool regex = false;  // the query is a regular expression
    SearchType type = SearchType::Name;
    RowFormat format = RowFormat::JsonLines;
    std::optional<SortKey> sort;  // table order without it
};
int runSearch(const SearchOptions& options, std::ostream& out, std::ostream& err);

struct ShowOptions {
    std::string file;
    std::string indexUtf8;
};
int runShow(const ShowOptions& options, std::ostream& out, std::ostream& err);

struct ExportOptions {
    std::string file;
    std::string indexUtf8;  // the weapon, unless all is set
    bool all = false;
    std::optional<std::string> searchUtf8;  // with all: only the rows this search finds
    SearchType searchType = SearchType::Name;
    std::string rezFolder;          // the unpacked REZ tree
    std::string outFolder;          // created when missing
    std::vector<ExportKind> kinds;  // what to export, in any order
};
// Prints each job's message on its own line in the window's check-box order (with all: the
// failures and a summary); 0 when every job succeeded, 1 when one failed or a check stopped it.
int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err);

struct AssetsOptions {
    std::string file;
    std::string indexUtf8;  // the weapon, unless all is set
    bool all = false;
    std::optional<std::string> searchUtf8;  // with all: only the rows this search finds
    SearchType searchType = SearchType::Name;
    std::string rezFolder;     // the unpacked REZ tree
    bool missingOnly = false;  // print only the files the tree lacks
    RowFormat format = RowFormat::JsonLines;
};
// Prints one row per file a weapon uses: index, name, column title, value, "found" or "missing",
// and the path below the REZ root as spelled on disk. 0 done (whatever is missing), 1 no such
// weapon, 2 bad input.
int runAssets(const AssetsOptions& options, std::ostream& out, std::ostream& err);

struct TextureOptions {
    std::string file;     // a DTX file
    std::string pngFile;  // written
    unsigned mipmap = 0;  // 0 is the largest
};
// Writes the mipmap as an RGBA PNG and prints its width, height and pixel format on one line; 2
// with one line on err when the texture cannot be read or the PNG cannot be written.
int runTexture(const TextureOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qm318::cli
