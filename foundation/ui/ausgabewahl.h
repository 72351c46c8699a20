#pragma once
// The output engine's device dialogs on Qt: QtAusgabeDialoge runs the list
// and form device dialogs, the "file exists" question and the abort window
// for the engine (interface AusgabeDialoge).

#include "foundation/ausgabe.h"
#include "foundation/ausgabe_geraete.h"
#include "foundation/ui/ausgabewahl_abbruch.h"

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <functional>

class QWidget;

namespace foundation {



// One fixed message about a printer function: 1 "Kein Windows-Drucker zu
// diesem Zorvi-Drucker hinterlegt", 2 "Funktion zu diesem Drucker nicht
// möglich", 3 "Funktion zu diesem Formular nicht möglich".
void zeige_funktionsfehler(std::uint8_t n);

// The printer set-up of a Windows printer (device, driver, port) over a dialog.
using DruckereinrichtungFn =
    std::function<void(QWidget *dialog, const QByteArray &geraet, const QByteArray &treiber, const QByteArray &anschluss)>;
// The "&Parameter" button of the form dialog; unset hides the button.
using DruckerwahlParameterFn = std::function<void(QWidget *dialog)>;

class QtAusgabeDialoge : public AusgabeDialoge {
public:
    explicit QtAusgabeDialoge(Ausgabe3 &engine);
    ~QtAusgabeDialoge() override;

    AusgabeWahl listenDialog(const ListenVorgabe &vorgabe) override;
    AusgabeWahl formularDialog(bool bildschirm) override;
    DateiVorhanden frage_datei_vorhanden(const QString &datei) override;
    void abbruchfensterZeigen() override;
    void abbruchfensterSchliessen() override;
    bool abbruchGedrueckt() override;

    // Seams for the Windows printer access and the program.
    DruckereinrichtungFn druckereinrichtung;
    DruckerwahlParameterFn druckerwahl_parameter;

    // The open abort window (null when none).
    TABBRUCHF *abbruchfenster() const { return abbruch_; }

private:
    Ausgabe3 &a_;
    QPointer<TABBRUCHF> abbruch_;
    bool abbruchGedrueckt_ = false;
};

} // namespace foundation
