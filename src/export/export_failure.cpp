/*
 * Finds why an export job failed, either a missing main source file or a folder that takes no new
 * file, and turns that cause into a message. explainExportFailure checks the job's main source,
 * then probes the weapon's folder and then the export root with newFileRefusedIn.
 */
#include "export/export_failure.h"

#include <atomic>

#include "export/export_names.h"
#include "platform/file_system.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;

// The main file a job reads: the one an export cannot do without.
std::optional<WeaponSource> mainSourceOf(ExportKind kind, const ExportSnapshot& snapshot) {
    for (WeaponSource& source : exportSources(kind, snapshot.cells)) {
        if (source.main) return std::move(source);
    }
    return std::nullopt;
}

std::string weaponFolderOf(const ExportSnapshot& snapshot) {
    return snapshot.folder.empty() ? exportNameOf(snapshot.cells[kColumnName]) : snapshot.folder;
}

}  // namespace

std::error_code newFileRefusedIn(const fs::path& folder) {
    // A folder made and removed at once gives the system's own reason, which a stream does not.
    static std::atomic<unsigned> probes{0};
    // The atomic counter gives each call, from any thread, its own probe name.
    const fs::path probe = folder / (".qm318-probe-" + std::to_string(probes.fetch_add(1)));
    std::error_code error;
    // A path that exists but is not a folder gives not_a_directory. An error raised by
    // is_directory is returned as it is.
    if (!fs::is_directory(folder, error))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
    // A false result with no error (the probe is already there) counts as accepted.
    if (!fs::create_directory(probe, error) && error) return error;
    // Any error from the removal is ignored; only creating the probe decides the answer.
    fs::remove(probe, error);
    return {};
}

std::optional<ExportFailureCause> explainExportFailure(ExportKind kind,
                                                       const ExportSnapshot& snapshot) {
    // Only the main source is checked. A kind with no main source skips this step.
    if (const std::optional<WeaponSource> source = mainSourceOf(kind, snapshot)) {
        const std::string path = snapshot.rezRoot + source->path;
        if (!pathExists(path))
            return ExportFailureCause{ExportFailureCause::Kind::MissingSource, path, {}};
    }
    // The weapon's folder comes before the root, so the more specific folder is reported first.
    for (const std::string& folder :
         {snapshot.exportRoot + weaponFolderOf(snapshot), snapshot.exportRoot}) {
        const std::optional<fs::path> mapped = mapWindowsPath(folder);
        if (!mapped) continue;
        // The weapon's folder counts once it is there (as a folder or as anything else).
        std::error_code error;
        // symlink_status makes a dangling link count as present. The root is always probed.
        if (folder != snapshot.exportRoot && !fs::exists(fs::symlink_status(*mapped, error)))
            continue;
        if (const std::error_code refused = newFileRefusedIn(*mapped)) {
            std::string shown = folder;
            if (shown.ends_with('\\')) shown.pop_back();
            return ExportFailureCause{ExportFailureCause::Kind::CannotWrite, shown,
                                      refused.message()};
        }
    }
    return std::nullopt;
}

std::string describeExportFailure(const ExportFailureCause& cause) {
    if (cause.kind == ExportFailureCause::Kind::MissingSource)
        return "缺失：" + gbkToUtf8(cause.path);
    return "无法写入：" + gbkToUtf8(cause.path) + "（" + cause.reason + "）";
}

}  // namespace qm318
