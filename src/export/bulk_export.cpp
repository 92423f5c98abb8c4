/*
 * Runs export kinds for one weapon or for many table rows, and gathers each weapon's messages and
 * one summary for the whole run. exportWith plans the jobs from the kinds and the snapshot, runs
 * each one through a job function the caller passes in, and adds the failed check's message when
 * the plan stopped early. exportWeapons first keeps only the exportable rows and probes the export
 * root once. It then names every folder up front, and for each weapon builds a snapshot and runs
 * it either through the shared ExportRun or, when that run is not usable, through exportWeapon. In
 * that second case WrittenFiles counts the files written.
 */
#include "export/bulk_export.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>
#include <set>

#include "export/export_run.h"
#include "platform/file_system.h"

namespace qm318 {
namespace {

// The files written so far, each once: by real path, since two paths that differ in letter case
// or in separators name one file.
class WrittenFiles {
public:
    // A path that cannot be mapped, or whose real path cannot be found, is dropped and so is not
    // counted.
    void add(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            const std::optional<std::filesystem::path> mapped = mapWindowsPath(path);
            // realPath is only tried on a mapped path; a failed mapping passes its empty optional
            // on.
            const std::optional<std::filesystem::path> real = mapped ? realPath(*mapped) : mapped;
            if (real) files_.insert(*real);
        }
    }
    std::size_t count() const { return files_.size(); }

private:
    std::set<std::filesystem::path> files_;
};

// The weapon's checks and jobs, each job run by runJob(kind, written).
template <typename RunJob>
WeaponExport exportWith(const ExportSnapshot& snapshot, const std::vector<ExportKind>& kinds,
                        const RunJob& runJob) {
    WeaponExport result;
    const ExportPlan plan = planExports(kinds, snapshot);
    for (const ExportKind kind : plan.jobs) {
        // runJob may add to result.written. The lambda used with a usable ExportRun ignores that
        // list.
        const bool succeeded = runJob(kind, result.written);
        const std::string_view message = exportResultMessage(kind, succeeded);
        result.messages.push_back(message);
        if (!succeeded) result.failureMessages.push_back(message);
    }
    // The stopping check's message goes after every job that ran, and it always counts as a
    // failure.
    if (plan.stopped) {
        const std::string_view message = exportCheckMessage(plan.failedCheck);
        result.messages.push_back(message);
        result.failureMessages.push_back(message);
    }
    return result;
}

}  // namespace

WeaponExport exportWeapon(const ExportSnapshot& snapshot, const std::vector<ExportKind>& kinds) {
    return exportWith(snapshot, kinds,
                      [&snapshot](ExportKind kind, std::vector<std::string>& written) {
                          return runExportJob(kind, snapshot, written);
                      });
}

bool isExportableWeapon(const WeaponTable& table, std::uint32_t row) {
    // Computing row + 1 as size_t keeps it from wrapping at UINT32_MAX. Example: with rowCount 5,
    // only rows 0 to 3 can pass, because the last row is excluded.
    return std::size_t(row) + 1 < table.rowCount() && !table.cell(row, kColumnIndex).empty();
}

std::vector<WeaponFolder> bulkExportFolders(const WeaponTable& table,
                                            const std::vector<std::uint32_t>& rows) {
    // Named in the table's order, so that the folders do not depend on a view's sorting.
    std::vector<std::size_t> order(rows.size());
    // order lists positions in rows, sorted by row number. With rows {7, 2, 5}, order becomes {1,
    // 2, 0}, and stable_sort keeps repeated rows in the order given.
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&rows](std::size_t a, std::size_t b) { return rows[a] < rows[b]; });
    std::vector<NamedWeapon> weapons;
    weapons.reserve(rows.size());
    for (const std::size_t i : order)
        weapons.push_back({table.cell(rows[i], kColumnName), table.cell(rows[i], kColumnIndex)});
    std::vector<WeaponFolder> named = weaponFolderNames(weapons);
    std::vector<WeaponFolder> folders(rows.size());
    // named[k] belongs to rows[order[k]], so each folder goes back to the caller's position. In
    // the example, folders[1] gets row 2's folder.
    for (std::size_t k = 0; k < order.size(); ++k)
        folders[order[k]] = std::move(named[k]);
    return folders;
}

BulkExportSummary exportWeapons(
    const WeaponTablePtr& table, const std::vector<std::uint32_t>& rows, const std::string& rezRoot,
    const std::string& exportRoot, const std::vector<ExportKind>& kinds,
    const std::function<bool(std::size_t done, std::size_t total)>& progress) {
    BulkExportSummary summary;
    // A null table gives an empty summary, and progress is never called.
    if (!table) return summary;
    std::vector<std::uint32_t> weapons;
    for (const std::uint32_t row : rows) {
        if (isExportableWeapon(*table, row)) weapons.push_back(row);
    }
    if (!weapons.empty()) {
        // An export root that cannot be mapped skips the probe, and the weapons are still tried.
        if (const std::optional<std::filesystem::path> root = mapWindowsPath(exportRoot)) {
            if (const std::error_code refused = newFileRefusedIn(*root)) {
                std::string shown = exportRoot;
                if (shown.ends_with('\\')) shown.pop_back();
                summary.folderRefused = ExportFailureCause{ExportFailureCause::Kind::CannotWrite,
                                                           shown, refused.message()};
                return summary;
            }
        }
    }
    // The run finds each folder once; when it cannot take the jobs, each finds its paths anew and
    // lists what it wrote, counted here.
    ExportRun run(rezRoot, exportRoot);
    WrittenFiles written;
    std::vector<WeaponFolder> folders = bulkExportFolders(*table, weapons);
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        const std::uint32_t row = weapons[i];
        ExportSnapshot snapshot =
            snapshotOf(*table, row, rezRoot, exportRoot, std::string(table->recordText(row)));
        snapshot.folder = std::move(folders[i].path);
        // Usability is checked for each weapon.
        WeaponExport result = run.usable()
                                  ? exportWith(snapshot, kinds,
                                               [&](ExportKind kind, std::vector<std::string>&) {
                                                   return runExportJob(kind, snapshot, run);
                                               })
                                  : exportWeapon(snapshot, kinds);
        // The weapon is counted before progress is asked, so a cancel leaves only the weapons that
        // were never started uncounted.
        ++summary.weapons;
        summary.renamed += folders[i].renamed ? 1 : 0;
        written.add(result.written);
        if (!result.failureMessages.empty()) {
            summary.failures.push_back(
                {row, std::move(result.failureMessages), std::move(result.messages)});
        }
        const std::size_t done = i + 1;
        // A false return on the last weapon does not set cancelled, since done equals total then.
        if (progress && !progress(done, weapons.size()) && done < weapons.size()) {
            summary.cancelled = true;
            break;
        }
    }
    summary.filesWritten = run.usable() ? run.filesWritten() : written.count();
    return summary;
}

}  // namespace qm318
