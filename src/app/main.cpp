// qm318-gui: the weapon table window.

#include <QApplication>

#include "app/bundled_font.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qm318::installQtTranslations(app);
    qm318::installBundledFont();
    qm318::MainWindow window(qm318::programFolder());
    // startUp returns false only when the data file is missing, after its message; the program
    // then ends with 0 without showing the window.
    if (!window.startUp()) return 0;
    // Sized before show, while the designed frame stands in for the unknown real one.
    window.fitToScreen();
    window.show();
    return app.exec();
}
