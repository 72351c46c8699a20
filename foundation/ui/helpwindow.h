#pragma once
// The help window: each program's help is a folder of HTML pages named by
// topic number ("4711.html"); a missing topic shows the folder's index.

#include <QString>

#include <cstdint>

class QTextBrowser;

namespace foundation {

// The running program's help folder; set at start.
inline QString hilfeOrdner;

// The page of a topic in a folder: "<topic>.html" or ".htm" (any case),
// else "index.html"/"index.htm"; empty when neither exists.
QString hilfeSeite(const QString &ordner, int thema);

// Opens the help window on a page (one window per program, reused).
void zeigeHilfeSeite(const QString &pfad);
// Opens the topic of the program's help folder; a missing folder or index
// gives the message "Hilfe-Datei nicht gefunden (...)".
void zeigeHilfeThema(std::uint16_t thema);

// The help window when it was opened, else null.
QTextBrowser *hilfeFenster();

} // namespace foundation
