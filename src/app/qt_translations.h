#pragma once
// Qt's own texts (the buttons of message boxes, the folder dialog, its dates and file types) in
// Chinese, as the window's.

class QCoreApplication;

namespace qm318 {

// Loads Qt's Chinese translations from the "translations" folder beside the program (the Windows
// zip) or else from where Qt keeps them (Debian's qt6-translations-l10n); false when neither has
// them, and Qt then speaks English. Makes Chinese (China) the default locale either way.
bool installQtTranslations(QCoreApplication& application);

}  // namespace qm318
