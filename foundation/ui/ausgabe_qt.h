#pragma once
// Connects the Qt side to the output engine: the device dialogs, the Windows
// printer, the page preview and the text browser, and the "&Info" report of
// the main window, which prints through the engine.

#include "foundation/ausgabe.h"
#include "foundation/sysinfo.h"
#include "foundation/ui/ausgabewahl.h"

#include <QList>

namespace foundation {

// The Qt implementations of the engine's devices that come from elsewhere;
// null ones leave the engine's entry as it is (a missing device stays silent).
struct QtAusgabeGeraete {
    WindowsDrucker *windowsDrucker = nullptr;
    Vorschau *vorschau = nullptr;
    TextAnzeige *browser = nullptr;
    // The printer set-up of a Windows printer ("&Einrichtung" of the list dialog).
    DruckereinrichtungFn druckereinrichtung;
};

// Installs the Qt device dialogs (and the given devices) into the engine and
// routes the main window's "&Info" report to drucke_systeminfo. Returns the
// dialogs, which live until the next call or the end of the program.
QtAusgabeDialoge &installiere_qt_ausgabe(Ausgabe3 &engine = ausgabe3(), const QtAusgabeGeraete &geraete = {});

// Prints the report as one job: lines marked wide in wide print, texts in the
// DOS code page. A cancelled device choice prints nothing.
void drucke_systeminfo(Ausgabe3 &engine, const QList<InfoZeile> &zeilen);

} // namespace foundation
