/*
 * Puts the folder's path on the clipboard first, then tells the user in a modal box that the
 * folder was not opened.
 */
#include "app/folder_opening.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

namespace qm318 {

void tellFolderNotOpened(QWidget* parent, const QString& folder) {
    QGuiApplication::clipboard()->setText(folder);
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("folderNotOpened"));
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("无法打开文件夹"));
    // Plain text, so characters in the path are shown as they are.
    box.setTextFormat(Qt::PlainText);
    box.setText(
        QStringLiteral("系统没有打开这个文件夹（可能没有文件管理器）。路径已复制到剪贴板：\n") +
        folder);
    box.exec();
}

}  // namespace qm318
