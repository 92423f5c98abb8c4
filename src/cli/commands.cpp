#include "cli/commands.h"

#include <filesystem>
#include <numeric>
#include <vector>

#include "browse/pattern_search.h"
#include "cli/progress_bar.h"
#include "export/bulk_export.h"
#include "loader/weapon_table_loader.h"
#include "text/encoding.h"

namespace qm318::cli {
namespace {

constexpr int kExitNotFound = 1;
constexpr int kExitBadInput = 2;

std::string describe(const LoadResult& result) {
    switch (result.error) {
        case LoadError::None: return {};
        case LoadError::NotFound: return "no such file";
        case LoadError::TooLarge: return "the file is too large to load";
        case LoadError::NotReadable:
            if (result.cause == std::errc::invalid_argument) return "not a regular file";
            return "cannot read it: " + result.cause.message();
        case LoadError::NotEnoughMemory:
            return "not enough free memory to load it; close other programs and try again";
    }
    return {};
}

// A path given on the command line, which arrives as UTF-8 (on Windows through the program's
// manifest): on Linux its bytes as they are, on Windows its UTF-16 form.
std::filesystem::path pathOfArgument(const std::string& utf8) {
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::exception&) {
        return std::filesystem::path(utf8);
    }
}

// The table of the data file, or null after one line on err.
WeaponTablePtr loadOrReport(const std::string& file, std::ostream& err) {
    ProgressBar bar;
    LoadLimits limits;
    limits.mapUnchangedFile = true;  // main() reports a truncation meanwhile
    const LoadResult result = loadWeaponTableFile(
        pathOfArgument(file),
        [&bar](std::size_t done, std::size_t total) { bar.update(done, total); }, limits);
    if (!result.table) err << "qm318: " << file << ": " << describe(result) << '\n';
    return result.table;
}

}  // namespace

int runTable(const TableOptions& options, std::ostream& out, std::ostream& err) {
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;
    // Without --all-rows the first row (text before the first record) and the last row (the
    // sentinel record) are left out: they are the loader's, not the file's weapons.
    const std::size_t first = options.allRows ? 0 : 1;
    const std::size_t end = options.allRows ? table->rowCount() : table->rowCount() - 1;
    std::vector<std::uint32_t> rows(end > first ? end - first : 0);
    std::iota(rows.begin(), rows.end(), std::uint32_t(first));
    if (options.sort) sortRows(*table, rows, *options.sort);
    writeRows(out, *table, rows, options.format);
    return out.good() ? 0 : kExitBadInput;
}

int runSearch(const SearchOptions& options, std::ostream& out, std::ostream& err) {
    const std::string query = utf8ToGbk(options.queryUtf8);
    // A pattern that does not compile is told before the file is loaded.
    if (options.regex) {
        const PatternSearchResult checked = filterRowsByPattern(nullptr, options.type, query);
        if (!checked.valid) {
            err << "qm318 search: the pattern \"" << options.queryUtf8
                << "\" does not compile: " << checked.errorUtf8 << '\n';
            return kExitBadInput;
        }
    }
    BrowseState state;
    state.full = loadOrReport(options.file, err);
    if (!state.full) return kExitBadInput;
    FilteredRows rows;
    if (options.regex) {
        rows = filterRowsByPattern(state.full, options.type, query).rows;
    } else {
        qm318::runSearch(state, options.type, query);
        rows = activeRows(state);
    }
    if (options.sort) sortRows(*rows.table, rows.rows, *options.sort);
    writeRows(out, *rows.table, rows.rows, options.format);
    return out.good() ? 0 : kExitBadInput;
}

int runShow(const ShowOptions& options, std::ostream& out, std::ostream& err) {
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;
    const std::string index = utf8ToGbk(options.indexUtf8);
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        if (table->cell(row, kColumnIndex) != index) continue;
        const std::string_view record = table->recordText(row);
        if (record.empty()) {
            err << "qm318: the row with index " << options.indexUtf8 << " has no record text\n";
            return kExitNotFound;
        }
        out << gbkToUtf8(record);
        return out.good() ? 0 : kExitBadInput;
    }
    err << "qm318: no weapon with index " << options.indexUtf8 << '\n';
    return kExitNotFound;
}

namespace {

// The rows --all exports: every row, or those the search finds (exportWeapons leaves out the rows
// that hold no weapon).
std::vector<std::uint32_t> rowsToExport(const WeaponTablePtr& table, const ExportOptions& options) {
    if (options.searchUtf8) {
        return filterRows(table, options.searchType, utf8ToGbk(*options.searchUtf8)).rows;
    }
    return activeRows(BrowseState{table, {}, false}).rows;
}

}  // namespace

int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code error;
    if (!std::filesystem::is_directory(pathOfArgument(options.rezFolder), error)) {
        err << "qm318 export: --rez " << options.rezFolder << ": there is no such folder\n";
        return kExitBadInput;
    }
    const std::filesystem::path outFolder = pathOfArgument(options.outFolder);
    std::filesystem::create_directories(outFolder, error);
    if (!std::filesystem::is_directory(outFolder, error)) {
        err << "qm318 export: --out " << options.outFolder << ": cannot make the folder\n";
        return kExitBadInput;
    }
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;
    const std::string rezRoot = utf8ToGbk(options.rezFolder) + "\\";
    const std::string exportRoot = utf8ToGbk(options.outFolder) + "\\";

    if (!options.all) {
        const std::string index = utf8ToGbk(options.indexUtf8);
        for (std::size_t row = 0; row < table->rowCount(); ++row) {
            if (table->cell(row, kColumnIndex) != index) continue;
            const WeaponExport result = exportWeapon(
                snapshotOf(*table, row, rezRoot, exportRoot, std::string(table->recordText(row))),
                options.kinds);
            for (const std::string_view message : result.messages)
                out << message << '\n';
            return result.failureMessages.empty() ? 0 : kExitNotFound;
        }
        err << "qm318: no weapon with index " << options.indexUtf8 << '\n';
        return kExitNotFound;
    }

    ProgressBar bar("Exporting");
    const BulkExportSummary summary =
        exportWeapons(table, rowsToExport(table, options), rezRoot, exportRoot, options.kinds,
                      [&bar](std::size_t done, std::size_t total) {
                          bar.update(done, total);
                          return true;
                      });
    for (const WeaponFailure& failure : summary.failures) {
        const std::string who = gbkToUtf8(table->cell(failure.row, kColumnIndex)) + " " +
                                gbkToUtf8(table->cell(failure.row, kColumnName));
        for (const std::string_view message : failure.allMessages)
            out << who << ": " << message << '\n';
    }
    const std::size_t failed = summary.failures.size();
    out << "exported " << summary.weapons << " weapons: " << summary.weapons - failed
        << " without a failure, " << failed << " with one\n";
    return failed == 0 ? 0 : kExitNotFound;
}

}  // namespace qm318::cli
