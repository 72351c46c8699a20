#pragma once
// The printer back end over Qt: a printer of the print service (CUPS) by name
// or a PDF file. Pages are recorded while the job writes them and drawn onto
// the device when the document ends, each page's background picture first.
// Paper bins map to the print service's input slots through the installation's
// "papierschaechte.ini"; the document is split into one print-service job per
// run of pages with the same slot.

#include "platform/print/druckgeraet.h"
#include "platform/print/schaechte.h"
#include "platform/print/seite.h"

#include <QFont>
#include <QRawFont>
#include <QStringList>

#include <memory>

namespace platform::print {

// Names of the print service's printers and the default printer.
QStringList druckernamen();
QString standarddrucker();

class Druckauftrag : public DruckGeraet {
public:
    // Resolution of PDF output, pixels per inch.
    static constexpr int kPdfAufloesung = 600;

    Druckauftrag();
    ~Druckauftrag() override;

    // The bin table; by default "papierschaechte.ini" of the installation.
    void setzeSchachtTabelle(const SchachtTabelle &t) { schaechte_ = t; }

    QStringList verfuegbareDrucker() const override { return druckernamen(); }
    QString aktuellerDrucker() const override { return drucker_; }
    bool waehleDrucker(const QString &name) override;
    void setzePdfDatei(const QString &datei) override { pdf_ = datei; }
    QString pdfDatei() const { return pdf_; }
    void setzeKopien(int n) override { kopien_ = std::max(1, n); }
    int kopien() const { return kopien_; }
    void setzeQuerformat(bool quer) override;
    bool querformat() const { return quer_; }
    bool setzeSchacht(int schacht) override;

    bool beginneDokument(const QString &titel) override;
    bool beginneSeite() override;
    bool beendeSeite() override;
    QString beendeDokument() override;
    bool dokumentOffen() const override { return offen_; }

    int aufloesung() const override { return a_.aufloesung; }
    int seitenbreite() const override { return a_.breite; }
    int seitenhoehe() const override { return a_.hoehe; }

    void setzeSchrift(const Schrift &f) override;
    Schrift schrift() const override { return schrift_; }
    Schriftmetrik metrik() const override { return metrik_; }
    int textbreite(const QString &text) const override;

    void text(int x, int y, const QString &text) override;
    void linie(int x1, int y1, int x2, int y2, int dicke) override;
    bool bild(const QString &datei, int x, int y, int breite, int hoehe, int zeile, int zeilen) override;
    bool hintergrundbild(const QString &datei, bool eigeneGroesse) override;

    // The pages recorded so far (kept after the document ends until the next).
    const Aufzeichnung &aufzeichnung() const { return a_; }
    // When set, the document is only recorded: nothing goes to a device.
    void setzeNurAufzeichnen(bool an) { nurAufzeichnen_ = an; }

private:
    void seiteGeometrie();
    Seite &seite();
    QString ausgebenPdf();
    QString ausgebenDrucker();

    QString drucker_;
    QString pdf_;
    int kopien_ = 1;
    bool quer_ = false;
    int schacht_ = 0;
    bool offen_ = false;
    bool seiteOffen_ = false;
    bool nurAufzeichnen_ = false;
    QString titel_;
    SchachtTabelle schaechte_;
    Aufzeichnung a_;
    Schrift schrift_;
    int schriftIndex_ = -1;
    QFont qfont_;
    QRawFont raw_;
    std::unique_ptr<class QFontMetrics> fm_;
    Schriftmetrik metrik_;
    BildSpeicher bilder_;
};

} // namespace platform::print
