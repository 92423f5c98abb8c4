#pragma once
// The files of an export of many weapons, found once for the whole run instead of once per path
// and job: both roots are resolved when the run starts, the REZ tree is listed a folder at a time
// as lookups first enter it (see rez/rez_index.h), and each folder of the export tree is checked
// and made once and then kept with what it holds (see export_folders.h). The jobs keep the rules of
// export_jobs.h: they read nothing outside the REZ root and write nothing outside the export root
// whatever symbolic links either tree holds, find names whatever their ASCII letter case, and
// replace a file atomically; a file that is not there yet is created directly, and a file the run
// already copied from the same source is left as it is.
//
// The trees are taken as they were when the run first looked at each folder or file: entries
// another program adds, removes or changes meanwhile may be missed. Not safe to share between
// threads.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "export/export_jobs.h"

namespace qm318 {

class ExportFolders;
class RezIndex;

class ExportRun final : public ExportFiles {
public:
    // The roots are GBK and end in "\".
    ExportRun(const std::string& rezRoot, const std::string& exportRoot);
    ~ExportRun() override;
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Whether the run can take jobs at all. It cannot when one root lies within the other (an
    // export would then change the tree it reads, or read what it wrote), or when a root's last
    // "\" does not stand alone (it is the second byte of a GBK character). Jobs then run on their
    // own, each finding its paths anew (runExportJob), and every call here fails.
    bool usable() const { return usable_; }

    // The files this run wrote, each counted once.
    std::size_t filesWritten() const { return written_.size(); }

    bool makeFolder(std::string_view folder) override;
    bool copy(std::string_view source, std::string_view destination) override;
    bool write(std::string_view destination, std::string_view bytes) override;

private:
    struct Target;
    std::optional<Target> target(std::string_view destination);
    bool noted(const std::optional<std::filesystem::path>& written);

    std::unique_ptr<RezIndex> rez_;
    std::unique_ptr<ExportFolders> out_;
    bool usable_ = false;
    std::unordered_set<std::filesystem::path::string_type> written_;  // real paths
};

}  // namespace qm318
