#pragma once
// What the output engine needs of the world around it: byte channels to files
// and the print service, the Windows printer, the page preview, the text
// browser, the DDE peer and the device dialogs. The engine only talks to these
// interfaces; the printer and window layers fill them, tests use doubles.

#include "foundation/druckpar.h"
#include "foundation/zeilenkonv.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace foundation {

// A byte channel of one job. Every call returns a DOS error number, 0 on
// success (2 not found, 3 path not found, 5 access denied, 101 write failed,
// 160 device fault).
class AusgabeKanal {
public:
    virtual ~AusgabeKanal() = default;
    virtual int oeffnen(bool anhaengen) = 0;
    virtual int schreibe(const QByteArray &bytes) = 0;
    virtual int flush() = 0;
    // Ends the job on the channel: the final write, the hand-off to the print
    // service. A failure here means the output is incomplete.
    virtual int schliessen() = 0;
};

// A plain file (screen file, queue file, file device, a port that is a path).
std::unique_ptr<AusgabeKanal> dateiKanal(const QString &pfad);

// Raw printing through the print service: `lp -d WARTESCHLANGE -o raw FILE`
// with an argument list; an empty queue name means the default printer.
class DruckDienst {
public:
    virtual ~DruckDienst() = default;
    // 0 when the print service took the file.
    virtual int druckeRoh(const QString &warteschlange, const QString &datei) = 0;
};

// The real one: runs `lp`.
class LpDruckDienst : public DruckDienst {
public:
    QString programm = QStringLiteral("lp");
    int druckeRoh(const QString &warteschlange, const QString &datei) override;
};

// Spools the job into a temporary file in `spoolVerzeichnis` and hands it to
// the print service when the channel closes; the spool file is removed after.
std::unique_ptr<AusgabeKanal> druckDienstKanal(DruckDienst &dienst, const QString &warteschlange,
                                               const QString &spoolVerzeichnis);

// Measures of the selected font and page of a Windows printer, in pixels.
struct DruckerMetrik {
    int tmHeight = 0, tmExternalLeading = 0, tmDescent = 0;
    int seitenhoehe = 0;      // printable height
    int vertikaleAufloesung = 0; // pixels per inch
};

// The Windows printer of a record (the printer layer fills it with QPrinter).
// Text arrives in the ANSI code page; fonts are switched by the engine.
class WindowsDrucker {
public:
    virtual ~WindowsDrucker() = default;
    // Selects the printer by device, driver and port; XPS (here: PDF) output
    // for a record named "#XPS"; copies and orientation; starts the document.
    virtual bool oeffnen(const DruckerSatz &satz, bool xps, int kopien, bool querformat) = 0;
    virtual DruckerMetrik metrik() = 0;
    virtual void setzeRaender(int oben, int unten, int links) = 0;
    virtual DruckerSchrift aktuelleSchrift() = 0;
    virtual void setzeSchrift(const DruckerSchrift &f) = 0;
    virtual void schreibeText(const QByteArray &ansi) = 0;
    virtual void zeilenende() = 0;
    virtual void flush() = 0;
    // Average character width of the canvas font.
    virtual int zeichenbreite() = 0;
    virtual void zeichne_grafikelement(const QByteArray &zeile, int breite) = 0;
    virtual bool seite_beenden() = 0;
    virtual bool seite_beginnen() = 0;
    virtual void setze_schacht(int schacht) = 0;
    virtual void drucke_rtfdatei(const QString &datei) = 0;
    virtual void drucke_bilddatei(const QString &datei) = 0;
    // Back to one copy and portrait after the job.
    virtual void zuruecksetzen(bool kopien, bool querformat) = 0;
    // Ends the document; 0 or an error number.
    virtual int schliessen() = 0;
};

// The page preview: a text device with pages.
class Vorschau {
public:
    virtual ~Vorschau() = default;
    // Lines per page of the record's Windows printer with its font 1 (see
    // `drucknettoAusMetrik`); used when DOS print is off.
    virtual int seitenzeilen(const DruckerSatz &satz) = 0;
    virtual bool oeffnen(int zeilenProSeite) = 0;
    virtual void schreibe(const QByteArray &bytes) = 0;
    // The next page; false when the user cancelled the preview.
    virtual bool naechsteSeite() = 0;
    // Shows the pages and waits until the user closes the preview.
    virtual void zeigeUndWarte() = 0;
    virtual void schliessen() = 0;
};

// The text browser that shows the screen file.
class TextAnzeige {
public:
    virtual ~TextAnzeige() = default;
    virtual void zeigeDatei(const QString &pfad) = 0;
};

// The DDE conversation with the calculation program (local sockets later).
class DdeKlient {
public:
    virtual ~DdeKlient() = default;
    virtual bool DDEVerbindenNeu(const QString &service, const QString &topic) = 0;
    // Text in the ANSI code page.
    virtual void DDESendeString(const QString &item, const QByteArray &text) = 0;
    virtual void DDELoesen() = 0;
};

// Result of the list and form dialogs.
struct AusgabeWahl {
    bool ok = false;
    int zorviwahl = 0;    // chosen printer record
    int formularwahl = 1; // chosen form (form dialog only)
    bool bildschirm = false, warteschlange = false, vorschau = false, datei = false;
    int kopien = 1;
};

enum class DateiVorhanden { Abbruch, Ersetzen, Anhaengen };

// The device dialogs and the abort window.
class AusgabeDialoge {
public:
    virtual ~AusgabeDialoge() = default;
    struct ListenVorgabe {
        QByteArray titel;
        bool bildschirm = true;
        bool mitKopien = false;
        int kopien = 1;
    };
    virtual AusgabeWahl listenDialog(const ListenVorgabe &vorgabe) = 0;
    virtual AusgabeWahl formularDialog(bool bildschirm) = 0;
    // "Achtung ...": the output file exists.
    virtual DateiVorhanden frage_datei_vorhanden(const QString &datei) = 0;
    // The window "Drucken ..." with its abort button.
    virtual void abbruchfensterZeigen() = 0;
    virtual void abbruchfensterSchliessen() = 0;
    virtual bool abbruchGedrueckt() = 0;
};

} // namespace foundation
