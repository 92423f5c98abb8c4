#pragma once
// The five export jobs: copying a weapon's model, texture and render-style files out of the REZ
// tree into the weapon's folder below the export folder, and writing its record text there as
// "NAME[QM参数].txt" (in a folder of its own too, NAME is the weapon's name). The folder and file
// names made from the weapon's name are the same on every platform and ones that Windows can use
// (see export_names.h).
//
// A job works on a snapshot taken when it starts, so a later click, selection or load never
// changes a running job. Paths are Windows paths in GBK joined with "\"; the file layer maps them
// and refuses any "." or ".." name, and a job follows a symbolic link only when its real path stays
// within the root it is in, so neither a weapon name, nor a cell of the data file, nor a link in
// either tree can make a job read outside the REZ root or write outside the export root. A job
// reports success only when this run put its main file in place.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/weapon_columns.h"
#include "model/weapon_table.h"
#include "rez/weapon_sources.h"

namespace qm318 {

// In the order of the window's check boxes, which is the order they are checked and started in.
enum class ExportKind { PvModel, SingleModel, PvRenderStyle, SingleRenderStyle, Parameters };
inline constexpr std::array<ExportKind, 5> kExportKinds = {
    ExportKind::PvModel, ExportKind::SingleModel, ExportKind::PvRenderStyle,
    ExportKind::SingleRenderStyle, ExportKind::Parameters};

struct ExportSnapshot {
    std::array<std::string, kColumnCount> cells;  // the selected weapon row, GBK
    std::string rezRoot;                          // ends in "\"
    std::string exportRoot;                       // ends in "\"
    std::string recordText;                       // GBK, written by the parameter text export
    // The weapon's folder below the export root (GBK). Empty: the weapon's name made a path of
    // the export tree (exportNameOf), as the export of this weapon alone names it; an export of
    // many weapons gives weapons of one name folders of their own (see bulk_export.h).
    std::string folder;
};

ExportSnapshot snapshotOf(const WeaponTable& table, std::size_t row, std::string rezRoot,
                          std::string exportRoot, std::string recordText);

// Runs one job; true when it succeeded.
bool runExportJob(ExportKind kind, const ExportSnapshot& snapshot);
// The same, and appends to `written` the path (GBK, as the job joined it) of every file this run
// wrote; a file written twice is listed twice.
bool runExportJob(ExportKind kind, const ExportSnapshot& snapshot,
                  std::vector<std::string>& written);

// What a job does to the files, keeping it within the roots as described above. Paths are GBK
// Windows paths relative to a root, as the jobs join them: a source below the REZ root, a folder
// or a file made below the export root. The jobs above find each path anew through the system;
// an export of many weapons finds them once for the whole run (see export_run.h).
class ExportFiles {
public:
    virtual ~ExportFiles() = default;
    // Makes the last folder of the path; true when it is there, made now or before, and lies
    // within the export root.
    virtual bool makeFolder(std::string_view folder) = 0;
    // Copies a regular file of the REZ tree into a folder that is there; true when the copy is in
    // place, put there by this call (or, in a run of many exports, by an earlier copy of the same
    // source in that run, with nothing written over it since).
    virtual bool copy(std::string_view source, std::string_view destination) = 0;
    // Writes the bytes as a file into a folder that is there; true when this call put it in place.
    virtual bool write(std::string_view destination, std::string_view bytes) = 0;
};

// Runs one job on files whose roots are the snapshot's own.
bool runExportJob(ExportKind kind, const ExportSnapshot& snapshot, ExportFiles& files);

// The job's result message (UTF-8), as the window shows it.
std::string_view exportResultMessage(ExportKind kind, bool succeeded);

// What a ticked box needs of the selected weapon; the message (UTF-8) when it is missing.
bool exportCheckPasses(ExportKind kind, const ExportSnapshot& snapshot);
std::string_view exportCheckMessage(ExportKind kind);

// The jobs to start for the ticked kinds, in order, up to the first one whose check fails.
struct ExportPlan {
    std::vector<ExportKind> jobs;
    bool stopped = false;
    ExportKind failedCheck = ExportKind::PvModel;  // meaningful when stopped
};
ExportPlan planExports(const std::vector<ExportKind>& ticked, const ExportSnapshot& snapshot);

// The files a job reads from the REZ tree (see rez/weapon_sources.h), in the order it copies
// them: the PV model's five variants (the plain ".LTB" one the main file) and its skins; the
// single models and skins; a render style. The parameter text reads none.
std::vector<WeaponSource> exportSources(ExportKind kind,
                                        const std::array<std::string, kColumnCount>& cells);

}  // namespace qm318
