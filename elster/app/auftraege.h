#pragma once
// The filing jobs of elsterlink: payroll tax return, VAT return, special VAT
// prepayment, payroll tax certificates, their protocol request, employee
// registrations and deregistrations. Each runs on the job frame: parameter
// dialog, checks of the input file, transfer steps into the protocol, status
// of the period, protocol output.

#include "elster/app/jobrahmen.h"

#include <QString>

#include <functional>

class QWidget;

namespace elster {
class TfWahl;
}

namespace elster_app {

struct Jobart;

class Auftraege {
public:
    Auftraege(Uebertragungsrahmen &rahmen, QWidget *fenster);

    // Shows the parameter dialog; true when it ended with "Starten".
    std::function<bool(elster::TfWahl &)> zeige_wahl;
    // The choice of the signature certificate; true when one was chosen.
    std::function<bool()> waehle_signaturzertifikat;
    // Offers the fetch of the month list after an accepted transfer.
    std::function<void()> frage_monatsliste;

    // The calendar year at program start decides the tax office
    // certificate's file name.
    int jahr_bei_programmstart;
    // Month and year of the last payroll tax return ("MMJJJJ").
    QString zeitraum_mmjjjj;

    void setze_rahmen(Uebertragungsrahmen &rahmen) { rahmen_ = &rahmen; }

    // The job of a kind (1, 2, 3, 4, 7, 8, 9).
    void fuehre_aus(int art);

    void Lohnsteueranmeldung1Click() { fuehre_aus(1); }
    void Umsatzsteuervoranmeldung1Click() { fuehre_aus(2); }
    void mnuSondervorauszahlungClick() { fuehre_aus(7); }
    void Lohnsteuerbescheinigungbertragen1Click() { fuehre_aus(3); }
    void LohnsteuerbescheinigungProtokollanforderung2Click() { fuehre_aus(4); }
    void mnuAnmeldelisteClick() { fuehre_aus(8); }
    void mnuAbmeldelisteClick() { fuehre_aus(9); }

    // What a job knows after its dialog.
    struct Lauf {
        QString mandant, jahr, periode;
        QString zeile_mandant, zeile_zeitraum;
        QString eingabe, sende, antwort, protokollantwort;
        bool signieren = false;
        QString anforderungszeile; // protocol request: real or test
    };

private:
    bool vorbereiten(const Jobart &j, Lauf &l);
    void uebertrage(const Jobart &j, Lauf &l);
    void fordere_protokoll_an(Lauf &l);
    void schreibe_status(const Jobart &j, const Lauf &l);

    Uebertragungsrahmen *rahmen_;
    QWidget *fenster_;
};

} // namespace elster_app
