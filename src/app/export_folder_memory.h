#pragma once
// The folder last chosen for an export, kept with the user's settings in the system's usual place
// for them (an INI file under the user's configuration folder: ~/.config/qm318 on Linux,
// %APPDATA%\qm318 on Windows), not in the program folder.

#include <QString>

namespace qm318 {

// The last chosen folder while it still exists; otherwise the desktop.
QString exportFolderToStartIn();
void rememberExportFolder(const QString& folder);

}  // namespace qm318
