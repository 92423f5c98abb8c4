// Messages, checks and the plan of the export jobs: nothing here touches files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_jobs.h"

namespace qm318 {
namespace {

// Cell columns read by the single-model, PV render style and single render style checks; weaponFor
// fills them, and the plan cases show that box order is not column order (box 2 reads column 17,
// box 3 reads column 16).
constexpr std::size_t kSingleModel = 17;
constexpr std::size_t kPvRenderStyle = 16;
constexpr std::size_t kSingleRenderStyle = 31;

TEST(ExportMessages, ResultMessagesForEveryKind) {
    struct Case {
        ExportKind kind;
        std::string success;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {ExportKind::PvModel, "导出 PV-模型贴图 成功", "导出失败"},
        {ExportKind::SingleModel, "导出 单-模型贴图 成功", "导出 单-模型贴图 失败"},
        {ExportKind::PvRenderStyle, "导出 PV-RS 成功", "导出 PV-RS 失败"},
        {ExportKind::SingleRenderStyle, "导出 单_RS 成功", "导出 单_RS 失败"},
        {ExportKind::Parameters, "导出 武器QM318参数 成功", "导出 武器QM318参数 失败"},
    };
    // Stops the loop from silently skipping a kind: if a kind is added to kExportKinds without a
    // row here, the sizes differ and the test fails.
    ASSERT_EQ(cases.size(), kExportKinds.size());
    for (const Case& c : cases) {
        EXPECT_EQ(exportResultMessage(c.kind, true), c.success);
        EXPECT_EQ(exportResultMessage(c.kind, false), c.failure);
    }
}

TEST(ExportMessages, CheckMessagesForEveryKind) {
    struct Case {
        ExportKind kind;
        std::string message;
    };
    const std::vector<Case> cases = {
        {ExportKind::PvModel, "当前没选中 或当前武器没有 PV-模型 请取消勾选再试"},
        {ExportKind::SingleModel, "当前没选中 或当前武器没有 单-模型 请取消勾选再试"},
        {ExportKind::PvRenderStyle, "当前没选中 或当前武器没有 PV-RS 请取消勾选再试"},
        {ExportKind::SingleRenderStyle, "当前没选中 或当前武器没有 单-RS 请取消勾选再试"},
        {ExportKind::Parameters, "当前没选中 或当前武器没有 QM318参数 请取消勾选再试"},
    };
    ASSERT_EQ(cases.size(), kExportKinds.size());
    for (const Case& c : cases)
        EXPECT_EQ(exportCheckMessage(c.kind), c.message);
}

// planExports walks kinds in this array's order, so changing it changes which jobs start before a
// failing check.
TEST(ExportChecks, KindsComeInTheOrderOfTheCheckBoxes) {
    EXPECT_EQ(kExportKinds,
              (std::array<ExportKind, 5>{ExportKind::PvModel, ExportKind::SingleModel,
                                         ExportKind::PvRenderStyle, ExportKind::SingleRenderStyle,
                                         ExportKind::Parameters}));
}

// A weapon with a name and an index; `passing` lists the kinds whose needed cell (or record
// text) is filled.
ExportSnapshot weaponFor(const std::vector<ExportKind>& passing) {
    // Name, index and both roots are always set, so each check's outcome depends only on its own
    // cell; Parameters is the one kind that reads recordText rather than a cell.
    ExportSnapshot s;
    s.cells[kColumnName] = "M4A1";
    s.cells[kColumnIndex] = "11";
    s.rezRoot = "D:\\REZ\\";
    s.exportRoot = "D:\\out\\";
    for (const ExportKind kind : passing) {
        switch (kind) {
            case ExportKind::PvModel: s.cells[kColumnPvModel] = "Models\\PV\\PV-M4A1"; break;
            case ExportKind::SingleModel: s.cells[kSingleModel] = "Models\\M4A1.LTB"; break;
            case ExportKind::PvRenderStyle: s.cells[kPvRenderStyle] = "RS\\PV.LTC"; break;
            case ExportKind::SingleRenderStyle: s.cells[kSingleRenderStyle] = "RS\\ONE.LTC"; break;
            case ExportKind::Parameters: s.recordText = "(Weapon\r\n"; break;
        }
    }
    return s;
}

// With exactly one kind's cell filled, only that kind's check may pass, which shows that no check
// reads another kind's cell; the all-empty snapshot then shows every check needs its own cell.
TEST(ExportChecks, EachCheckLooksAtItsOwnCellOnly) {
    for (const ExportKind filled : kExportKinds) {
        const ExportSnapshot s = weaponFor({filled});
        for (const ExportKind kind : kExportKinds) {
            EXPECT_EQ(exportCheckPasses(kind, s), kind == filled)
                << exportCheckMessage(kind) << " with only the cell of "
                << exportCheckMessage(filled) << " filled";
        }
    }
    const ExportSnapshot empty = weaponFor({});
    for (const ExportKind kind : kExportKinds) {
        EXPECT_FALSE(exportCheckPasses(kind, empty)) << exportCheckMessage(kind);
    }
}

// The plan visits the ticked kinds in kExportKinds order, not the order they were ticked. Each
// passing kind becomes a job, and the first failing check ends the plan. For example, with all
// boxes ticked and SingleModel not passing, the jobs are {PvModel}, stopped is true and
// failedCheck is SingleModel; the later boxes never start, even though they pass.
TEST(ExportPlan, StartsTickedJobsInBoxOrderUpToTheFirstFailingCheck) {
    using K = ExportKind;
    const std::vector<K> all(kExportKinds.begin(), kExportKinds.end());
    struct Case {
        std::string why;
        std::vector<K> ticked;
        std::vector<K> passing;
        std::vector<K> jobs;
        bool stopped;
        K failedCheck;
    };
    // In cases with stopped false, PvModel in the last field is only a filler; the loop never
    // compares it.
    const std::vector<Case> cases = {
        {"nothing ticked", {}, all, {}, false, K::PvModel},
        {"nothing ticked, nothing there", {}, {}, {}, false, K::PvModel},
        {"all ticked in reverse order",
         {K::Parameters, K::SingleRenderStyle, K::PvRenderStyle, K::SingleModel, K::PvModel},
         all,
         all,
         false,
         K::PvModel},
        {"unticked boxes are not checked",
         {K::Parameters, K::PvModel},
         {K::PvModel, K::Parameters},
         {K::PvModel, K::Parameters},
         false,
         K::PvModel},
        {"a failing check stops the later boxes",
         all,
         {K::PvModel, K::PvRenderStyle, K::SingleRenderStyle, K::Parameters},
         {K::PvModel},
         true,
         K::SingleModel},
        {"box 2 (column 17) is checked before box 3 (column 16)",
         {K::PvRenderStyle, K::SingleModel},
         {},
         {},
         true,
         K::SingleModel},
        {"box 3 fails after box 2 started",
         {K::PvRenderStyle, K::SingleModel, K::Parameters},
         {K::SingleModel, K::Parameters},
         {K::SingleModel},
         true,
         K::PvRenderStyle},
        {"box 4 fails after box 3 started",
         {K::PvRenderStyle, K::SingleRenderStyle},
         {K::PvRenderStyle},
         {K::PvRenderStyle},
         true,
         K::SingleRenderStyle},
        {"an empty record text", {K::Parameters}, {K::PvModel}, {}, true, K::Parameters},
        {"the first box fails", all, {K::SingleModel, K::Parameters}, {}, true, K::PvModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case builds its snapshot from its passing list, so a kind left out of passing has
        // an empty cell or empty record text and fails its check.
        const ExportPlan plan = planExports(c.ticked, weaponFor(c.passing));
        EXPECT_EQ(plan.jobs, c.jobs);
        EXPECT_EQ(plan.stopped, c.stopped);
        // failedCheck is compared only when the plan stopped, because a plan that runs to the end
        // names no failed check.
        if (c.stopped) {
            EXPECT_EQ(plan.failedCheck, c.failedCheck);
        }
    }
}

}  // namespace
}  // namespace qm318
