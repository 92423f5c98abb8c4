#pragma once
// What the window says when the system opens no folder (a desktop without a file manager): the
// reason and the folder's path, which it puts on the clipboard to paste elsewhere.

#include <QString>

class QWidget;

namespace qm318 {

void tellFolderNotOpened(QWidget* parent, const QString& folder);

}  // namespace qm318
