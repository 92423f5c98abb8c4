#pragma once
// Exporting many weapons in one go, one folder each, with one summary at the end: what the
// window's "export the selection" and `qm318 export --all` do.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_failure.h"
#include "export/export_jobs.h"
#include "export/export_names.h"
#include "model/weapon_table.h"

namespace qm318 {

struct WeaponFailure {
    std::uint32_t row = 0;                   // row of the table
    std::vector<std::string_view> messages;  // the failing jobs' / check's messages (UTF-8)
    // Every message of the weapon's run in order, the succeeded jobs' too (UTF-8).
    std::vector<std::string_view> allMessages;
};

struct BulkExportSummary {
    std::size_t weapons = 0;       // weapons exported (attempted), cancelled ones not counted
    std::size_t filesWritten = 0;  // files written under the export root
    // Of the weapons exported, those whose name another weapon of the export has too, each
    // exported into a folder "NAME (INDEX)" of its own (see weaponFolderNames).
    std::size_t renamed = 0;
    std::vector<WeaponFailure> failures;
    bool cancelled = false;
    // Set when the export folder takes no new file: then no weapon was tried.
    std::optional<ExportFailureCause> folderRefused;
};

// One weapon's checks and jobs, in the order of the check boxes, as the window runs them for the
// focused weapon: a check that fails stops the kinds after it.
struct WeaponExport {
    std::vector<std::string_view> messages;  // of every job that ran and of the check (UTF-8)
    std::vector<std::string_view> failureMessages;  // those of them that tell of a failure
    std::vector<std::string> written;               // the files written (GBK paths)
};
WeaponExport exportWeapon(const ExportSnapshot& snapshot, const std::vector<ExportKind>& kinds);

// Whether a row holds a weapon that an export takes: it has an index, and it is not the sentinel
// row the loader appends.
bool isExportableWeapon(const WeaponTable& table, std::uint32_t row);

// The folder below the export root of each row's weapon (rows that isExportableWeapon takes) in
// an export of those rows: the weapon's name made a path (exportNameOf), or, for a name that
// another of the rows has too, "NAME (INDEX)", numbered further where that repeats too (see
// weaponFolderNames), in the order of the rows in the table, whatever order they are given in.
std::vector<WeaponFolder> bulkExportFolders(const WeaponTable& table,
                                            const std::vector<std::uint32_t>& rows);

// Exports each row's weapon with the kinds' jobs and checks (exactly what `qm318 export --all`
// does: one folder per weapon under exportRoot, see bulkExportFolders, each weapon's own record
// text), on the calling thread, in the order of the rows. `progress(done, total)` is called after
// each weapon; returning false cancels after the weapon in progress. rezRoot and exportRoot are
// GBK and end in "\".
//
// The export folder is tried once first: when it takes no new file, nothing is exported and the
// summary says why, instead of every weapon failing on its own.
//
// Rows that hold no weapon to export (see isExportableWeapon) are left out and not counted:
// `total` counts the others. No weapon writes into another's folder; a file written several times
// (a weapon whose cells name one file twice) counts once. Cancelling after the last weapon leaves
// nothing undone and is no cancel.
BulkExportSummary exportWeapons(
    const WeaponTablePtr& table, const std::vector<std::uint32_t>& rows, const std::string& rezRoot,
    const std::string& exportRoot, const std::vector<ExportKind>& kinds,
    const std::function<bool(std::size_t done, std::size_t total)>& progress);

}  // namespace qm318
