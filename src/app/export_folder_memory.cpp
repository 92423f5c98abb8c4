/*
 * Remembers the export folder under the key export/lastFolder in a user-scope INI QSettings for
 * qm318, and offers it as the starting folder while it still exists.
 */
#include "app/export_folder_memory.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qm318 {
namespace {

constexpr auto kKey = "export/lastFolder";

QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qm318"),
                     QStringLiteral("qm318"));
}

}  // namespace

QString exportFolderToStartIn() {
    const QString last = userSettings().value(QLatin1String(kKey)).toString();
    // A remembered folder that was deleted, or is now a file, falls back to the desktop.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

void rememberExportFolder(const QString& folder) {
    QSettings settings = userSettings();
    settings.setValue(QLatin1String(kKey), folder);
}

}  // namespace qm318
