#pragma once
// The weapon tables' context menu and keyboard shortcuts, beside the specified behaviour of the
// tables: none of them runs unless the user asks for it.

#include <functional>

class QTableView;

namespace qm318 {

struct TableMenuActions {
    std::function<void(int viewRow)> showAssets;  // "查看资源…", for the row clicked on
    std::function<void()> copyRows;               // "复制选中的行", Ctrl+C
    std::function<void()> exportSelected;         // "导出选中的武器…"
    std::function<void()> exportShown;            // "导出全部搜索结果…": every row shown
    std::function<void()> compareWithFile;        // "与另一个QM318比较…"
};

void installTableMenu(QTableView& table, TableMenuActions actions);

}  // namespace qm318
