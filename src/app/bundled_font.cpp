/*
 * Registers the TTF in the fonts folder beside the executable with Qt, but only when no SimSun
 * family, under its English or Chinese name, is installed.
 */
#include "app/bundled_font.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>

namespace qm318 {

void installBundledFont() {
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("SimSun")) || families.contains(QStringLiteral("宋体")))
        return;
    const QString file =
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/qm318-uming.ttf");
    if (QFile::exists(file)) QFontDatabase::addApplicationFont(file);
}

}  // namespace qm318
