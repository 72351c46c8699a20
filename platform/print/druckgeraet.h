#pragma once
// The printer as the output engine sees it: one document at a time, pages,
// fonts, text at a baseline, rules and pictures, all in device pixels.
// Only QtCore types here, so the headless engine can drive it; the Qt
// implementation is Druckauftrag (druckauftrag.h).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::print {

// A font as the printer records describe it. `farbe` is 0x00BBGGRR.
struct Schrift {
    QString name = QStringLiteral("Courier New");
    double punkte = 10;
    bool fett = false, kursiv = false, unterstrichen = false, durchgestrichen = false;
    std::uint32_t farbe = 0;
    bool operator==(const Schrift &) const = default;
};

// Measures of the selected font in device pixels.
struct Schriftmetrik {
    int hoehe = 0;           // ascent + descent
    int externerAbstand = 0; // leading between lines
    int oberlaenge = 0;
    int unterlaenge = 0;
    int mittlereBreite = 0;  // average character width
};

class DruckGeraet {
public:
    virtual ~DruckGeraet() = default;

    // Printer selection. An empty name selects the default printer.
    virtual QStringList verfuegbareDrucker() const = 0;
    virtual QString aktuellerDrucker() const = 0;
    virtual bool waehleDrucker(const QString &name) = 0;
    // Output into a PDF file instead of the printer (empty: the printer).
    virtual void setzePdfDatei(const QString &datei) = 0;
    virtual void setzeKopien(int n) = 0;
    virtual void setzeQuerformat(bool quer) = 0;
    // Windows paper-bin number for the pages that follow; false when the
    // printer has no slot for it.
    virtual bool setzeSchacht(int schacht) = 0;

    virtual bool beginneDokument(const QString &titel) = 0;
    virtual bool beginneSeite() = 0;
    virtual bool beendeSeite() = 0;
    // Hands the document to the print service or writes the file; an empty
    // text on success, else what went wrong.
    virtual QString beendeDokument() = 0;
    virtual bool dokumentOffen() const = 0;

    // Pixels per inch and the printable page in pixels.
    virtual int aufloesung() const = 0;
    virtual int seitenbreite() const = 0;
    virtual int seitenhoehe() const = 0;

    virtual void setzeSchrift(const Schrift &f) = 0;
    virtual Schrift schrift() const = 0;
    virtual Schriftmetrik metrik() const = 0;
    virtual int textbreite(const QString &text) const = 0;

    // Text with its baseline at y.
    virtual void text(int x, int y, const QString &text) = 0;
    // A solid horizontal or vertical rule of the given pen width.
    virtual void linie(int x1, int y1, int x2, int y2, int dicke) = 0;
    // Strip `zeile` (from 1) of `zeilen` equal strips of a picture file,
    // stretched into the rectangle; false when the file cannot be read.
    virtual bool bild(const QString &datei, int x, int y, int breite, int hoehe, int zeile = 1,
                      int zeilen = 1) = 0;
    // A picture under the whole current page (drawn before its text), at the
    // page size or, with `eigeneGroesse`, at the picture's own pixel size.
    virtual bool hintergrundbild(const QString &datei, bool eigeneGroesse) = 0;
};

} // namespace platform::print
