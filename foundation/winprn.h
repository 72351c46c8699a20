#pragma once
// Windows printer access (module Print32 with the changes of the suite's
// printer object): selects the printer of a printer record, sets paper bin,
// copies and orientation, runs the job's text device (fixed line height and
// margins, baseline text, no wrapping, no automatic page break), measures
// characters, draws the graphic elements of a line and the page picture.
// The drawing goes to a platform::print::DruckGeraet (QPrinter or PDF in the
// programs, a recording in tests).

#include "foundation/ausgabe_geraete.h"
#include "platform/print/druckgeraet.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace foundation {

// The picture table of the module Grafik: entries 1..255 (index 0 unused).
struct GrafikEintrag {
    QString datei;        // picture file, local path
    int breiteZeichen = 0; // width in characters
    int hoeheZeilen = 0;   // height in lines
};
inline std::array<GrafikEintrag, 256> grafiktabelle;

// trunc(n × resolution / 300 + 0.5).
int punkte300(int n, int aufloesung);

// Every system here behaves as the NT family did: a printer that is already
// current is not selected again.
inline bool ist_windows_nt() { return true; }
// A remote session (the print service's printers are the same in it, so the
// record's port is used as it is).
bool ist_terminalsitzung();

class Print32 : public WindowsDrucker {
public:
    explicit Print32(platform::print::DruckGeraet &geraet);

    // Document name for the print service; "ZORVIMATIK" when empty.
    QByteArray druck_titel;
    // Where output for a record named "#XPS" goes (a PDF file).
    QString xpsDatei = QStringLiteral("ZORVI.PDF");

    // The print-service printer of a record's device name: the name itself,
    // else the same name ignoring case, else with blanks as "_"; empty when
    // the print service has no such printer.
    static QString druckername(const QByteArray &geraet, const QStringList &vorhandene);
    bool ist_aktueller_drucker(const QByteArray &geraet, const QByteArray &treiber, const QByteArray &anschluss) const;
    // Makes the record's printer the current one; false after the message
    // "Das Setzen des Druckers war nicht erfolgreich!".
    bool waehle_windowsdrucker(const QByteArray &geraet, const QByteArray &treiber, const QByteArray &anschluss);
    void setze_kopien(int n);
    void setze_querformat(bool quer);

    // --- WindowsDrucker
    bool oeffnen(const DruckerSatz &satz, bool xps, int kopien, bool querformat) override;
    DruckerMetrik metrik() override;
    void setzeRaender(int oben, int unten, int links) override;
    DruckerSchrift aktuelleSchrift() override { return schrift_; }
    void setzeSchrift(const DruckerSchrift &f) override;
    void schreibeText(const QByteArray &ansi) override;
    void zeilenende() override;
    void flush() override {}
    int zeichenbreite() override;
    void zeichne_grafikelement(const QByteArray &zeile, int breite) override;
    bool seite_beenden() override;
    bool seite_beginnen() override;
    void setze_schacht(int schacht) override;
    void drucke_rtfdatei(const QString &datei) override;
    void drucke_bilddatei(const QString &datei) override;
    void zuruecksetzen(bool kopien, bool querformat) override;
    int schliessen() override;

    // The text device's position, relative to the top-left margin corner.
    int x() const { return x_; }
    int y() const { return y_; }
    int zeilenhoehe() const { return zeilenhoehe_; }
    // What went wrong at the last close (empty when nothing).
    QString letzterFehler() const { return fehler_; }

private:
    void lade_bild(int n, int w);
    void zeichne_bildzeile(int r, int x, int y);

    platform::print::DruckGeraet &g_;
    QByteArray geraet_, anschluss_;
    bool gewaehlt_ = false;
    DruckerSchrift schrift_;
    DruckerSchrift schriftBeiSeitenende_;
    int x_ = 0, y_ = 0;
    int oben_ = 0, unten_ = 0, links_ = 0;
    int zeilenhoehe_ = 0, unterlaenge_ = 0;
    QString fehler_;

    // Picture cache of the job (tgrafikdrucktemp).
    int bildNr_ = 0;
    bool bildGeladen_ = false;
    int bildBreite_ = 0, bildHoehe_ = 0;
};

} // namespace foundation
