#pragma once
// Help: each program's help is a folder of HTML pages named by topic number
// ("<topic>.html", the index "index.html"). The folder is the help file's
// path without its extension: helpfilename "C:\ZORVI\quodoc.chm" -> the
// folder "quodoc" beside it. The window that shows a page is installed by
// the Qt side; without one, help shows nothing.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace foundation {

// Shows a page (local path) in the help window.
using HilfeFenster = std::function<void(const QString &seite)>;
void setze_hilfefenster(HilfeFenster fenster);

// The local help folder for a help file name (it may not exist).
QString hilfeordner(const QByteArray &datei);
// The page of a topic inside a folder: "<Kontext>.html" when it exists,
// else "index.html".
QString hilfeseite(const QString &ordner, int kontext);

// Opens the help for the topic; a missing folder shows "Hilfe-Datei nicht
// gefunden (...)" and the window is asked all the same.
void zeige_chm_hilfe(const QByteArray &datei, int kontext);
// Art 2 takes the topic from DialogHelpId instead of Kontext; uses helpfilename.
void hilfe(std::uint8_t art, const void *p, std::uint16_t kontext);
void hilfe_chm(const QByteArray &datei, int kontext, void *fenster = nullptr);

} // namespace foundation
