// What the Qt application object does at start, for tests that check it one piece at a time.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace forms::qt {

// The program's texts are Chinese only, so Qt's own texts are too, whatever the user's locale:
// installs Qt's Simplified Chinese translations from `folder` (by default where Qt keeps its
// translations) and makes Chinese (China) the default locale. Returns false, changing
// nothing, when the translations are not there: Qt's texts then stay English.
bool InstallChineseQtTexts(const QString& folder = {});

// Whether Qt can show windows with these command-line arguments and this environment: there
// is an X or Wayland display, or the platform chosen (-platform, QT_QPA_PLATFORM) needs none.
bool CanShowWindows(const QStringList& arguments, const QProcessEnvironment& environment);

}  // namespace forms::qt
