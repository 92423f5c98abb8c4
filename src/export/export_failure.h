#pragma once
// Why an export failed, found after the fact: the file of the REZ tree the job could not find, or
// the folder of the export tree that takes no new file, with the system's reason.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "export/export_jobs.h"

namespace qm318 {

struct ExportFailureCause {
    enum class Kind { MissingSource, CannotWrite } kind = Kind::MissingSource;
    std::string path;    // GBK Windows path: the missing file, or the folder that takes nothing
    std::string reason;  // the system's reason (UTF-8) when it cannot write; empty otherwise
};

// The first cause found for a failed job: its main file missing below the REZ root, else the
// export root (or the weapon's folder, when it is there) refusing a new file. Nothing when neither
// holds (the job may have failed for a reason that passed meanwhile).
std::optional<ExportFailureCause> explainExportFailure(ExportKind kind,
                                                       const ExportSnapshot& snapshot);

// Whether a new file can be made in the folder: one is made and removed again. The system's error
// when it cannot (a missing folder counts as such).
std::error_code newFileRefusedIn(const std::filesystem::path& folder);

// The cause as one line of the window's language (UTF-8): "缺失：PATH" or
// "无法写入：PATH（REASON）".
std::string describeExportFailure(const ExportFailureCause& cause);

}  // namespace qm318
