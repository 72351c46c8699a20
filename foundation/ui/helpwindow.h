#pragma once
// The help window: a text browser on the program's HTML help pages. The
// headless help routines (hilfe, zeige_chm_hilfe) find the page; this window
// shows it once installed.

#include <QString>

class QTextBrowser;

namespace foundation {

// Opens the help window on a page (one window per program, reused).
void zeigeHilfeSeite(const QString &pfad);
// Makes zeigeHilfeSeite the window of the help routines.
void installiereHilfeFenster();

// The help window when it was opened, else null.
QTextBrowser *hilfeFenster();

} // namespace foundation
