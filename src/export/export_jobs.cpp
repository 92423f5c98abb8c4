#include "export/export_jobs.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "export/export_names.h"
#include "platform/file_system.h"
#include "rez/rez_index.h"
#include "text/encoding.h"

namespace qm318 {
namespace {

namespace fs = std::filesystem;

// The real path (every symbolic link resolved) of what a Windows path names; nothing when it does
// not exist or cannot be resolved.
std::optional<fs::path> realPathOf(std::string_view windowsPath) {
    const std::optional<fs::path> mapped = mapWindowsPath(windowsPath);
    return mapped ? realPath(*mapped) : std::nullopt;
}

// Keeps a job inside its two roots whatever symbolic links the trees hold: a file is read only
// when its real path lies within the REZ root's, and a folder is made or a file written only when
// the real path of the folder it goes into lies within the export root's. A link that stays within
// its root is followed like any folder or file. A file written over a link replaces the link
// itself (a temporary file takes its place), never what it points to. Each path is found anew.
class Confinement final : public ExportFiles {
public:
    // Every file written is listed in `written` when it is given.
    Confinement(const ExportSnapshot& s, std::vector<std::string>* written)
        : rezRoot_(s.rezRoot),
          exportRoot_(s.exportRoot),
          rez_(realPathOf(s.rezRoot)),
          out_(realPathOf(s.exportRoot)),
          written_(written) {}

    bool copy(std::string_view source, std::string_view destination) override {
        const std::string from = rezRoot_ + std::string(source);
        const std::string to = exportRoot_ + std::string(destination);
        return mayRead(from) && mayWriteInto(to) && listed(to, copyFileTo(from, to));
    }
    bool write(std::string_view destination, std::string_view bytes) override {
        const std::string to = exportRoot_ + std::string(destination);
        return mayWriteInto(to) && listed(to, writeFileBytes(to, bytes));
    }
    bool makeFolder(std::string_view folder) override {
        const std::string path = exportRoot_ + std::string(folder);
        if (!mayWriteInto(path) || !qm318::makeFolder(path)) return false;
        const std::optional<fs::path> real = realPathOf(path);
        return real && liesWithin(*real, *out_);
    }

private:
    bool listed(std::string_view destination, bool wrote) const {
        if (wrote && written_ != nullptr) written_->emplace_back(destination);
        return wrote;
    }
    bool mayRead(std::string_view source) const { return rez_ && rezPathWithin(*rez_, source); }
    // Whether the folder that the path names an entry of lies within the export root.
    bool mayWriteInto(std::string_view path) const {
        const std::optional<fs::path> mapped = mapWindowsPath(path);
        if (!out_ || !mapped) return false;
        const std::optional<fs::path> folder =
            realPath(mapped->has_parent_path() ? mapped->parent_path() : fs::path("."));
        return folder && liesWithin(*folder, *out_);
    }

    const std::string& rezRoot_;
    const std::string& exportRoot_;
    std::optional<fs::path> rez_;
    std::optional<fs::path> out_;
    std::vector<std::string>* written_;
};

// A folder or file name of the export tree, written here in UTF-8 and used in GBK.
std::string gbkName(const char* utf8) {
    return utf8ToGbk(utf8);
}

// The sub-folders of the single folder that single models and skins go to, by their column; the
// other columns' files go to the single folder itself.
struct SingleSubfolder {
    std::size_t column;
    const char* folder;
};
constexpr std::array<SingleSubfolder, 9> kSingleSubfolders = {{
    {18, "W模型"},
    {19, "左手模型"},
    {20, "W左手模型"},
    {21, "更改模型1"},
    {22, "更改模型2"},
    {23, "更改模型3"},
    {24, "W更改模型"},
    {25, "左手更改模型"},
    {26, "W左手更改模型"},
}};

// The sub-folder (UTF-8) of a single source's column, or null for the single folder itself.
const char* singleSubfolderOf(std::size_t column) {
    for (const SingleSubfolder& sub : kSingleSubfolders) {
        if (sub.column == column) return sub.folder;
    }
    return nullptr;
}

// The weapon's folder, relative to the export root.
std::string weaponFolder(const ExportSnapshot& s) {
    return s.folder.empty() ? exportNameOf(s.cells[kColumnName]) : s.folder;
}

// Copies the source's path below the REZ root into folder under its copy name; false when nothing
// of this run landed there.
bool copyInto(ExportFiles& c, const WeaponSource& source, const std::string& folder) {
    if (source.copyName.empty()) return false;
    return c.copy(source.path, folder + "\\" + source.copyName);
}

bool exportPvModel(const ExportSnapshot& s, ExportFiles& c) {
    const std::string weapon = weaponFolder(s);
    const std::string folder = weapon + "\\" + gbkName("PV-模型贴图");
    c.makeFolder(weapon);
    c.makeFolder(folder);
    bool plainModelCopied = false;
    for (const WeaponSource& source : pvModelSources(s.cells)) {
        const bool copied = copyInto(c, source, folder);
        if (source.main) plainModelCopied = copied;
    }
    return plainModelCopied;
}

bool exportSingleModel(const ExportSnapshot& s, ExportFiles& c) {
    const std::string weapon = weaponFolder(s);
    const std::string singleFolder = weapon + "\\" + gbkName("单-模型贴图");
    bool modelCopied = false;
    for (const WeaponSource& source : singleModelSources(s.cells)) {
        const char* subfolder = singleSubfolderOf(source.column);
        std::string folder = singleFolder;
        if (source.main) {
            c.makeFolder(weapon);
            c.makeFolder(singleFolder);
        } else if (subfolder != nullptr) {
            folder.append("\\").append(gbkName(subfolder));
            c.makeFolder(folder);
        }
        const bool copied = copyInto(c, source, folder);
        if (source.main) modelCopied = copied;
    }
    return modelCopied;
}

bool exportRenderStyle(const ExportSnapshot& s, ExportFiles& c, ExportKind kind,
                       const char* folderName) {
    const std::vector<WeaponSource> sources = exportSources(kind, s.cells);
    if (sources.empty()) return false;
    const std::string weapon = weaponFolder(s);
    const std::string folder = weapon + "\\" + gbkName(folderName);
    c.makeFolder(weapon);
    c.makeFolder(folder);
    return copyInto(c, sources.front(), folder);
}

bool exportParameters(const ExportSnapshot& s, ExportFiles& c) {
    if (s.cells[kColumnIndex].empty()) return false;
    const std::string weapon = weaponFolder(s);
    c.makeFolder(weapon);
    const std::string file =
        weapon + "\\" + exportNameOf(s.cells[kColumnName]) + gbkName("[QM参数].txt");
    return c.write(file, s.recordText);
}

bool runJob(ExportKind kind, const ExportSnapshot& snapshot, std::vector<std::string>* written) {
    Confinement c(snapshot, written);
    return runExportJob(kind, snapshot, c);
}

}  // namespace

bool runExportJob(ExportKind kind, const ExportSnapshot& snapshot, ExportFiles& c) {
    switch (kind) {
        case ExportKind::PvModel: return exportPvModel(snapshot, c);
        case ExportKind::SingleModel: return exportSingleModel(snapshot, c);
        case ExportKind::PvRenderStyle: return exportRenderStyle(snapshot, c, kind, "PV-RS");
        case ExportKind::SingleRenderStyle: return exportRenderStyle(snapshot, c, kind, "单-RS");
        case ExportKind::Parameters: return exportParameters(snapshot, c);
    }
    return false;
}

std::vector<WeaponSource> exportSources(ExportKind kind,
                                        const std::array<std::string, kColumnCount>& cells) {
    switch (kind) {
        case ExportKind::PvModel: return pvModelSources(cells);
        case ExportKind::SingleModel: return singleModelSources(cells);
        case ExportKind::PvRenderStyle: return pvRenderStyleSources(cells);
        case ExportKind::SingleRenderStyle: return singleRenderStyleSources(cells);
        case ExportKind::Parameters: return {};
    }
    return {};
}

ExportSnapshot snapshotOf(const WeaponTable& table, std::size_t row, std::string rezRoot,
                          std::string exportRoot, std::string recordText) {
    ExportSnapshot snapshot;
    for (std::size_t c = 0; c < kColumnCount; ++c)
        snapshot.cells[c] = table.cell(row, c);
    snapshot.rezRoot = std::move(rezRoot);
    snapshot.exportRoot = std::move(exportRoot);
    snapshot.recordText = std::move(recordText);
    return snapshot;
}

bool runExportJob(ExportKind kind, const ExportSnapshot& snapshot) {
    return runJob(kind, snapshot, nullptr);
}

bool runExportJob(ExportKind kind, const ExportSnapshot& snapshot,
                  std::vector<std::string>& written) {
    return runJob(kind, snapshot, &written);
}

std::string_view exportResultMessage(ExportKind kind, bool succeeded) {
    switch (kind) {
        case ExportKind::PvModel: return succeeded ? "导出 PV-模型贴图 成功" : "导出失败";
        case ExportKind::SingleModel:
            return succeeded ? "导出 单-模型贴图 成功" : "导出 单-模型贴图 失败";
        case ExportKind::PvRenderStyle: return succeeded ? "导出 PV-RS 成功" : "导出 PV-RS 失败";
        case ExportKind::SingleRenderStyle:
            return succeeded ? "导出 单_RS 成功" : "导出 单_RS 失败";
        case ExportKind::Parameters:
            return succeeded ? "导出 武器QM318参数 成功" : "导出 武器QM318参数 失败";
    }
    return {};
}

bool exportCheckPasses(ExportKind kind, const ExportSnapshot& snapshot) {
    switch (kind) {
        case ExportKind::PvModel: return !snapshot.cells[12].empty();
        case ExportKind::SingleModel: return !snapshot.cells[17].empty();
        case ExportKind::PvRenderStyle: return !snapshot.cells[16].empty();
        case ExportKind::SingleRenderStyle: return !snapshot.cells[31].empty();
        case ExportKind::Parameters: return !snapshot.recordText.empty();
    }
    return false;
}

std::string_view exportCheckMessage(ExportKind kind) {
    switch (kind) {
        case ExportKind::PvModel: return "当前没选中 或当前武器没有 PV-模型 请取消勾选再试";
        case ExportKind::SingleModel: return "当前没选中 或当前武器没有 单-模型 请取消勾选再试";
        case ExportKind::PvRenderStyle: return "当前没选中 或当前武器没有 PV-RS 请取消勾选再试";
        case ExportKind::SingleRenderStyle: return "当前没选中 或当前武器没有 单-RS 请取消勾选再试";
        case ExportKind::Parameters: return "当前没选中 或当前武器没有 QM318参数 请取消勾选再试";
    }
    return {};
}

ExportPlan planExports(const std::vector<ExportKind>& ticked, const ExportSnapshot& snapshot) {
    ExportPlan plan;
    for (const ExportKind kind : kExportKinds) {
        if (std::find(ticked.begin(), ticked.end(), kind) == ticked.end()) continue;
        if (!exportCheckPasses(kind, snapshot)) {
            plan.stopped = true;
            plan.failedCheck = kind;
            break;
        }
        plan.jobs.push_back(kind);
    }
    return plan;
}

}  // namespace qm318
