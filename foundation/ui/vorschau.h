#pragma once
// The page preview "Druck-Vorschau" (output device 13): thumbnails of up to
// 14 pages at once; "&Weiter" shows the next block, "&Abbruch" ends the
// preview (and the job). The preview never prints.

#include "foundation/ausgabe_geraete.h"
#include "foundation/ui/vorschau_seiten.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace foundation {

class TVorschau : public QDialog {
    Q_OBJECT
public:
    explicit TVorschau(QWidget *parent = nullptr);

    VorschauSeiten &seiten() { return seiten_; }
    // Painting allowed (between open and release).
    void setzeAktiv(bool a);
    // The paint box as shown now.
    QImage raster();

    // 0 none, 1 "&Weiter", 2 "&Abbruch".
    int antwort() const { return antwort_; }
    // Processes events with the owner disabled until a button is pressed;
    // true for "&Abbruch".
    bool warten();

    QPushButton *weiterKnopf() const { return weiter_; }
    QPushButton *abbruchKnopf() const { return abbruch_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    VorschauSeiten seiten_;
    bool aktiv_ = false;
    int antwort_ = 0;
    bool darfSchliessen_ = false;
    QWidget *box_;
    QPushButton *weiter_, *abbruch_;
};

// The preview as the output engine's device.
class VorschauAnzeige : public Vorschau {
public:
    // Lines per page of a record's Windows printer; the program may install
    // the printer back end's measure. By default font 1 of the record is
    // measured on an A4 page at 600 dpi.
    std::function<int(const DruckerSatz &)> seitenzeilenRechner;

    int seitenzeilen(const DruckerSatz &satz) override;
    bool oeffnen(int zeilenProSeite) override;
    void schreibe(const QByteArray &bytes) override;
    bool naechsteSeite() override;
    void zeigeUndWarte() override;
    void schliessen() override;

    TVorschau *fenster() const { return fenster_.get(); }

private:
    std::unique_ptr<TVorschau> fenster_;
    QByteArray offen_; // the line being written (at most 128 characters)
};

// Lines per page for font 1 of `satz` on an A4 page at 600 dpi.
int vorschau_seitenzeilen_a4(const DruckerSatz &satz);

} // namespace foundation
