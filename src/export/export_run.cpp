/*
 * Resolves both roots once, then serves the export jobs' folder, copy and write calls against
 * them. The constructor turns the run down if one root nests in the other or a root's last "\" is
 * not a separator of its own. Otherwise it builds the REZ index, only when the REZ root resolved,
 * and the export folder cache. Each destination is split into system names, and its parent folder
 * is looked up among folders the run already made. Every real path written goes into a set, so a
 * file written twice counts once.
 */
#include "export/export_run.h"

#include <span>
#include <utility>
#include <vector>

#include "export/export_folders.h"
#include "platform/file_system.h"
#include "platform/windows_path.h"
#include "rez/rez_index.h"

namespace qm318 {
namespace fs = std::filesystem;

namespace {

// Whether a path joined to the root is cut into the root's names and then its own: the root ends
// in a "\" that is no byte of a GBK character.
bool endsInSeparator(const std::string& root) {
    // With "x" appended, a standalone trailing "\" leaves "x" as a name of its own: "D:\out\"
    // gives a last name "x". If the "\" is the second byte of a GBK character, the "x" joins that
    // character's name.
    const std::vector<std::string> names = splitGbkNames(root + "x");
    return !names.empty() && names.back() == "x";
}

std::optional<fs::path> realPathOf(std::string_view windowsPath) {
    const std::optional<fs::path> mapped = mapWindowsPath(windowsPath);
    return mapped ? realPath(*mapped) : std::nullopt;
}

}  // namespace

struct ExportRun::Target {
    ExportFolders::Folder* folder;
    std::string name;
};

ExportRun::ExportRun(const std::string& rezRoot, const std::string& exportRoot) {
    const std::optional<fs::path> rez = realPathOf(rezRoot);
    const std::optional<fs::path> out = realPathOf(exportRoot);
    // A root that does not resolve counts as nested in neither.
    const bool nested = rez && out && (liesWithin(*out, *rez) || liesWithin(*rez, *out));
    usable_ = !nested && endsInSeparator(rezRoot) && endsInSeparator(exportRoot);
    if (!usable_) return;
    // When the REZ root does not resolve, rez_ stays null, so copy fails but makeFolder and write
    // still work.
    if (rez) rez_ = std::make_unique<RezIndex>(*rez, RezIndex::Listing::OnDemand);
    out_ = std::make_unique<ExportFolders>(out);
}

ExportRun::~ExportRun() = default;

bool ExportRun::makeFolder(std::string_view folder) {
    const std::optional<std::vector<std::string>> names = systemNames(folder);
    return usable_ && names && out_->make(*names) != nullptr;
}

bool ExportRun::copy(std::string_view source, std::string_view destination) {
    if (!usable_ || !rez_ || !rez_->valid()) return false;
    const std::optional<FoundFile> found = rez_->find(source);
    if (!found) return false;
    const std::optional<Target> to = target(destination);
    return to && noted(out_->copy(*to->folder, to->name, found->path));
}

bool ExportRun::write(std::string_view destination, std::string_view bytes) {
    if (!usable_) return false;
    const std::optional<Target> to = target(destination);
    return to && noted(out_->write(*to->folder, to->name, bytes));
}

// The folder a file goes into, which must be there, and the file's name.
std::optional<ExportRun::Target> ExportRun::target(std::string_view destination) {
    std::optional<std::vector<std::string>> names = systemNames(destination);
    // An empty path has no file name to take.
    if (!names || names->empty()) return std::nullopt;
    ExportFolders::Folder* folder =
        out_->find(std::span<const std::string>(*names).first(names->size() - 1));
    if (folder == nullptr) return std::nullopt;
    return Target{folder, std::move(names->back())};
}

bool ExportRun::noted(const std::optional<fs::path>& written) {
    // The set is keyed by the real path's native string.
    if (written) written_.insert(written->native());
    return written.has_value();
}

}  // namespace qm318
