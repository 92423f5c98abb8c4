/*
 * Runs the qm318 subcommands table, search, show, export, assets and texture, each returning 0,
 * kExitNotFound (1) or kExitBadInput (2). All but texture load the data file through loadOrReport,
 * which prints one line on err and yields null on failure. They then work on row numbers of that
 * table and write the result to out. runTable first tries streamTable, which writes rows while the
 * file is still being read and yields nothing when the file must be loaded whole instead. Export
 * and assets check the --rez folder before loading, and their --all forms take their rows from
 * weaponRows.
 */
#include "cli/commands.h"

#include <filesystem>
#include <numeric>
#include <vector>

#include "assets/weapon_assets.h"
#include "browse/pattern_search.h"
#include "cli/option_values.h"
#include "cli/progress_bar.h"
#include "export/bulk_export.h"
#include "loader/table_stream.h"
#include "loader/weapon_table_loader.h"
#include "platform/file_system.h"
#include "rez/rez_index.h"
#include "text/encoding.h"
#include "texture/dtx_reader.h"
#include "texture/png_writer.h"

namespace qm318::cli {
namespace {

// Exit status for a weapon index that matches no row, a failed export job or a refused export
// folder.
constexpr int kExitNotFound = 1;
// Exit status for a file that cannot be loaded, a bad folder, a pattern that does not compile or a
// failed write to out.
constexpr int kExitBadInput = 2;

// The text after "qm318: FILE: " for a failed load; NotReadable caused by invalid_argument is
// shown as "not a regular file", and any other cause by its system message.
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
    // Reached only for a LoadError value outside the cases above.
    return {};
}

// The table of the data file, or null after one line on err.
WeaponTablePtr loadOrReport(const std::string& file, std::ostream& err) {
    // Shows the load's progress from the callback below.
    ProgressBar bar;
    LoadLimits limits;
    limits.mapUnchangedFile = true;  // main() reports a truncation meanwhile
    const LoadResult result = loadWeaponTableFile(
        pathOfArgument(file),
        [&bar](std::size_t done, std::size_t total) { bar.update(done, total); }, limits);
    // Only a failed load prints, and it names the file as it was given on the command line.
    if (!result.table) err << "qm318: " << file << ": " << describe(result) << '\n';
    return result.table;
}

}  // namespace

namespace {

// The table without keeping it: the rows are cut and formatted piece by piece, by two workers
// at once, and each worker's rows are written when they are the next ones of the table. False,
// with nothing written, when the file must be loaded whole instead; exit status 2 after one line
// on err when the file changed or could not be read again while its rows were written.
std::optional<int> streamTable(const TableOptions& options, std::ostream& out, std::ostream& err) {
    // One output buffer per streaming worker, indexed by piece.worker; a worker's text builds up
    // here until inOrder writes it.
    std::string formatted[2];
    // Set by the first inOrder call, so the title line goes out once, right before the first rows;
    // a stream that writes nothing writes no title line.
    bool titlesWritten = false;
    // Optional so the bar can be destroyed before any outcome message goes to err.
    std::optional<ProgressBar> bar(std::in_place);
    RowStreamHandlers handlers;
    handlers.rows = [&](const RowPiece& piece) {
        std::span<const CellViews> rows = piece.rows;
        // Without --all-rows the first row (text before the first record) and the last row
        // (the sentinel record) are left out: they are the loader's, not the file's weapons.
        if (!options.allRows && piece.startsTable) rows = rows.subspan(1);
        if (!options.allRows && piece.endsTable) rows = rows.first(rows.size() - 1);
        // Formatting happens on the worker, and writing to out happens only in inOrder, so the
        // rows come out in table order even though two workers cut them.
        appendRows(formatted[piece.worker], rows, options.format);
    };
    handlers.inOrder = [&](std::size_t worker) {
        // std::exchange returns the old value, so only the first call sees false.
        if (!std::exchange(titlesWritten, true)) out << titleLine(options.format);
        std::string& text = formatted[worker];
        out.write(text.data(), std::streamsize(text.size()));
        text.clear();
    };
    handlers.progress = [&bar](std::size_t done, std::size_t total) { bar->update(done, total); };
    const RowStreamOutcome outcome = streamTableRows(pathOfArgument(options.file), handlers);
    bar.reset();
    switch (outcome) {
        // Rows that streamed but did not all reach out still give status 2.
        case RowStreamOutcome::Streamed: return out.good() ? 0 : kExitBadInput;
        // Nothing has been written yet, so runTable can load the file whole and start over.
        case RowStreamOutcome::NotStreamed: return std::nullopt;
        case RowStreamOutcome::Broken:
            // Pushes out what was already written before the message goes to err.
            out.flush();
            err << "qm318: " << options.file
                << ": cannot read it: it changed or became unreadable while it was read\n";
            return kExitBadInput;
    }
    // Reached only for an outcome value outside the cases above.
    return std::nullopt;
}

}  // namespace

int runTable(const TableOptions& options, std::ostream& out, std::ostream& err) {
    // Only an unsorted table can stream; sorting needs every row at once.
    if (!options.sort) {
        if (const std::optional<int> status = streamTable(options, out, err)) return *status;
    }
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;
    // Without --all-rows, row 0 (text before the first record) and the last row (the sentinel) are
    // dropped: with rowCount 5, rows 1, 2 and 3 are listed.
    const std::size_t first = options.allRows ? 0 : 1;
    const std::size_t end = options.allRows ? table->rowCount() : table->rowCount() - 1;
    // The guard makes the list empty when end is not past first, e.g. rowCount 2 gives first 1 and
    // end 1.
    std::vector<std::uint32_t> rows(end > first ? end - first : 0);
    std::iota(rows.begin(), rows.end(), std::uint32_t(first));
    // Without a key, the rows stay in file order.
    if (options.sort) sortRows(*table, rows, *options.sort);
    writeRows(out, *table, rows, options.format);
    return out.good() ? 0 : kExitBadInput;
}

int runSearch(const SearchOptions& options, std::ostream& out, std::ostream& err) {
    // The query is compared with GBK cells, so it is converted first.
    const std::string query = utf8ToGbk(options.queryUtf8);
    // A pattern that does not compile is told before the file is loaded.
    if (options.regex) {
        // With no table, only the result's validity and error text are used here.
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
    // Number of rows the pattern could not decide; it stays 0 for a plain search.
    std::size_t undecided = 0;
    if (options.regex) {
        PatternSearchResult found = filterRowsByPattern(state.full, options.type, query);
        rows = std::move(found.rows);
        undecided = found.undecided;
    } else {
        // Qualified so that it calls the browse search of qm318, not this cli function of the same
        // name.
        qm318::runSearch(state, options.type, query);
        rows = activeRows(state);
    }
    // Sorts the row numbers of the table the filtered rows refer to.
    if (options.sort) sortRows(*rows.table, rows.rows, *options.sort);
    writeRows(out, *rows.table, rows.rows, options.format);
    if (!out.good()) return kExitBadInput;
    // The rows found are printed, but a result that may lack rows must not pass for a whole one.
    if (undecided > 0) {
        err << "qm318 search: the pattern \"" << options.queryUtf8 << "\" backtracks too much to "
            << "decide " << undecided << (undecided == 1 ? " row" : " rows")
            << ", left out of the rows above: rows may be missing\n";
        // Status 2 even though the rows that were found have already been printed.
        return kExitBadInput;
    }
    return 0;
}

namespace {

// The first row with that index, or nothing.
std::optional<std::size_t> rowWithIndex(const WeaponTable& table, const std::string& indexUtf8) {
    // Cells are GBK, so the index is converted before it is compared byte for byte.
    const std::string index = utf8ToGbk(indexUtf8);
    // Scans every row, including the first and the sentinel; with duplicate indexes, the earliest
    // row wins.
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (table.cell(row, kColumnIndex) == index) return row;
    }
    return std::nullopt;
}

}  // namespace

int runShow(const ShowOptions& options, std::ostream& out, std::ostream& err) {
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;
    const std::optional<std::size_t> row = rowWithIndex(*table, options.indexUtf8);
    if (!row) {
        err << "qm318: no weapon with index " << options.indexUtf8 << '\n';
        return kExitNotFound;
    }
    const std::string_view record = table->recordText(*row);
    // A matching row with no record text has nothing to print and counts as not found.
    if (record.empty()) {
        err << "qm318: the row with index " << options.indexUtf8 << " has no record text\n";
        return kExitNotFound;
    }
    // The record is printed whole, converted to UTF-8.
    out << gbkToUtf8(record);
    return out.good() ? 0 : kExitBadInput;
}

namespace {

// The weapon rows `export --all` and `assets --all` work on: every row that holds a weapon (see
// isExportableWeapon), or those of them the search finds.
std::vector<std::uint32_t> weaponRows(const WeaponTablePtr& table,
                                      const std::optional<std::string>& searchUtf8,
                                      SearchType searchType) {
    // Without a search, the rows are those of a browse state that holds only the full table.
    FilteredRows rows = searchUtf8 ? filterRows(table, searchType, utf8ToGbk(*searchUtf8))
                                   : activeRows(BrowseState{table, {}, false});
    // Rows the search found that are not exportable weapons are dropped as well.
    std::erase_if(rows.rows, [&](std::uint32_t row) { return !isExportableWeapon(*table, row); });
    return rows.rows;
}

}  // namespace

int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code error;
    // The --rez folder is checked before the possibly slow load of the data file.
    if (!std::filesystem::is_directory(pathOfArgument(options.rezFolder), error)) {
        err << "qm318 export: --rez " << options.rezFolder << ": there is no such folder\n";
        return kExitBadInput;
    }
    // The data file first: a file that cannot be read leaves no empty --out folder behind.
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;
    const std::filesystem::path outFolder = pathOfArgument(options.outFolder);
    // Its error is not looked at; the is_directory check below decides, and a folder that already
    // exists passes.
    std::filesystem::create_directories(outFolder, error);
    if (!std::filesystem::is_directory(outFolder, error)) {
        err << "qm318 export: --out " << options.outFolder << ": cannot make the folder\n";
        return kExitBadInput;
    }
    // Both roots are GBK text ending in a backslash, the form snapshotOf receives them in.
    const std::string rezRoot = utf8ToGbk(options.rezFolder) + "\\";
    const std::string exportRoot = utf8ToGbk(options.outFolder) + "\\";

    if (!options.all) {
        const std::optional<std::size_t> row = rowWithIndex(*table, options.indexUtf8);
        if (!row) {
            err << "qm318: no weapon with index " << options.indexUtf8 << '\n';
            return kExitNotFound;
        }
        const WeaponExport result = exportWeapon(
            snapshotOf(*table, *row, rezRoot, exportRoot, std::string(table->recordText(*row))),
            options.kinds);
        // Every message is printed, whether or not its job failed.
        for (const std::string_view message : result.messages)
            out << message << '\n';
        // A single failure message is enough to give status 1.
        return result.failureMessages.empty() ? 0 : kExitNotFound;
    }

    ProgressBar bar("Exporting");
    const BulkExportSummary summary =
        exportWeapons(table, weaponRows(table, options.searchUtf8, options.searchType), rezRoot,
                      exportRoot, options.kinds, [&bar](std::size_t done, std::size_t total) {
                          bar.update(done, total);
                          // The callback returns true on every call.
                          return true;
                      });
    // The folder could not be written into, so no weapon was exported and there are no per-weapon
    // failures to list.
    if (summary.folderRefused) {
        err << "qm318: cannot write into the export folder "
            << gbkToUtf8(summary.folderRefused->path) << ": " << summary.folderRefused->reason
            << "; no weapon was exported\n";
        return kExitNotFound;
    }
    for (const WeaponFailure& failure : summary.failures) {
        // Failures name their weapon by its index and name, converted to UTF-8.
        const std::string who = gbkToUtf8(table->cell(failure.row, kColumnIndex)) + " " +
                                gbkToUtf8(table->cell(failure.row, kColumnName));
        for (const std::string_view message : failure.allMessages)
            out << who << ": " << message << '\n';
    }
    const std::size_t failed = summary.failures.size();
    // With 10 weapons and 2 failures, this prints "exported 10 weapons: 8 without a failure, 2
    // with one".
    out << "exported " << summary.weapons << " weapons: " << summary.weapons - failed
        << " without a failure, " << failed << " with one";
    if (summary.renamed > 0) {
        out << "; " << summary.renamed
            << " of them share their name with another weapon exported, each went to a folder "
               "\"NAME (INDEX)\"";
    }
    out << '\n';
    return failed == 0 ? 0 : kExitNotFound;
}

namespace {

// Copies all kColumnCount cells of the row, the form weaponAssetFiles takes.
std::array<std::string, kColumnCount> cellsOf(const WeaponTable& table, std::size_t row) {
    std::array<std::string, kColumnCount> cells;
    for (std::size_t c = 0; c < kColumnCount; ++c)
        cells[c] = table.cell(row, c);
    return cells;
}

// ASCII texts are their own UTF-8; most values are.
std::string utf8Of(std::string_view gbk) {
    // Any byte of 0x80 or above marks GBK text that must be converted.
    const bool ascii = std::none_of(gbk.begin(), gbk.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return ascii ? std::string(gbk) : gbkToUtf8(gbk);
}

void writeAssetRows(FieldRowWriter& writer, const WeaponTable& table, std::size_t row,
                    RezIndex& index, bool missingOnly) {
    const std::string weaponIndex = utf8Of(table.cell(row, kColumnIndex));
    const std::string weaponName = utf8Of(table.cell(row, kColumnName));
    // One status for each file the row's cells and record text name, looked up in the REZ index.
    for (const AssetStatus& asset :
         checkAssets(weaponAssetFiles(cellsOf(table, row), table.recordText(row)), index)) {
        // With --missing-only, files that were found are skipped.
        if (missingOnly && asset.found) continue;
        const std::string value = utf8Of(asset.file.value);
        const std::string_view fields[] = {
            weaponIndex,
            weaponName,
            assetColumnTitle(asset.file.column),
            value,
            asset.found ? "found" : "missing",
            asset.found ? std::string_view(asset.found->spelled) : ""};
        writer.write(fields);
    }
}

// Column titles, in the order writeAssetRows fills its six fields.
constexpr std::string_view kAssetTitles[] = {"index", "name",   "column",
                                             "value", "status", "found path"};

}  // namespace

int runAssets(const AssetsOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code error;
    const std::filesystem::path rezFolder = pathOfArgument(options.rezFolder);
    if (!std::filesystem::is_directory(rezFolder, error)) {
        err << "qm318: --rez " << options.rezFolder << ": not a folder\n";
        return kExitBadInput;
    }
    const WeaponTablePtr table = loadOrReport(options.file, err);
    if (!table) return kExitBadInput;

    if (!options.all) {
        const std::optional<std::size_t> row = rowWithIndex(*table, options.indexUtf8);
        if (!row) {
            err << "qm318: no weapon with index " << options.indexUtf8 << '\n';
            return kExitNotFound;
        }
        // One weapon's few files are listed on demand rather than by walking the whole tree.
        RezIndex index(rezFolder, RezIndex::Listing::OnDemand);
        FieldRowWriter writer(out, options.format, kAssetTitles);
        writeAssetRows(writer, *table, *row, index, options.missingOnly);
        writer.flush();
        return out.good() ? 0 : kExitBadInput;
    }

    const std::vector<std::uint32_t> rows =
        weaponRows(table, options.searchUtf8, options.searchType);
    // Every weapon's files are looked up in one listing of the whole tree.
    RezIndex index(rezFolder, RezIndex::Listing::WholeTree);
    // Only the whole-tree listing is checked up front; if it fails, no weapon could be looked up.
    if (!index.valid()) {
        err << "qm318: --rez " << options.rezFolder << ": cannot list the folder\n";
        return kExitBadInput;
    }
    FieldRowWriter writer(out, options.format, kAssetTitles);
    for (const std::uint32_t row : rows)
        writeAssetRows(writer, *table, row, index, options.missingOnly);
    // Writes whatever rows the writer still holds before out is checked.
    writer.flush();
    return out.good() ? 0 : kExitBadInput;
}

int runTexture(const TextureOptions& options, std::ostream& out, std::ostream& err) {
    // Decodes only the chosen mipmap level.
    const DtxDecodeResult texture = loadDtxFile(pathOfArgument(options.file), options.mipmap);
    if (!texture.image) {
        err << "qm318: " << options.file << ": " << texture.error << '\n';
        return kExitBadInput;
    }
    const std::string png = encodePng(*texture.image);
    // An empty PNG counts as a failed write, and nothing is written then.
    if (png.empty() || !writeFileAtomically(pathOfArgument(options.pngFile), png)) {
        err << "qm318: --png " << options.pngFile << ": cannot write the file\n";
        return kExitBadInput;
    }
    out << texture.image->width << ' ' << texture.image->height << ' '
        << dtxFormatName(texture.header->pixelFormat) << '\n';
    return out.good() ? 0 : kExitBadInput;
}

}  // namespace qm318::cli
