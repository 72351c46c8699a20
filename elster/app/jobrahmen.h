#pragma once
// The frame that every filing job runs in: preparation, progress window and
// protocol job, the job's own steps, and an end that runs however the steps
// end (status of the period, protocol output, key material dropped).

#include "elster/app/protokollausgabe.h"
#include "elster/core/signatur.h"

#include <QString>

#include <functional>

namespace elster_app {

class Uebertragungsrahmen {
public:
    // Needs the installation's configuration (konf[1]) and the start values.
    Uebertragungsrahmen(ProtokollAusgabe &ausgabe, elster::SignaturPasswortDialog &passwortdialog);
    ~Uebertragungsrahmen();

    // First the steps a job announces, then (once the bar is open) the number
    // of the next step.
    int schritte = 0;

    // Reads the settings, resets the job values, checks the signature file
    // when signing from the file is on. False: the check failed, the job ends.
    bool BereiteUebertragungVor(int anzahl, bool signieren_erlaubt);
    // Opens the output job and the progress bar. False: the user cancelled
    // the device choice; the job ends without a protocol.
    bool StarteFortschritt(int anzahl);
    // Shows the step `schritte` on the bar and counts on.
    void fortschritt();
    // Protocol to the output job, key material dropped, bar and job closed.
    void BeendeUebertragung();
    void LoescheSchluessel();
    // False (after a message) when the job's supplier text is empty.
    bool PruefeDatenlieferant(const QString &programm);

    bool laeuft() const { return FLaeuft; }
    // The signature file and its password, held for the run.
    elster::Signatur &signatur() { return FSignatur; }

    // One job on the frame.
    struct Auftrag {
        int schritte = 10;
        bool signieren_erlaubt = true;
        // The job's dialog and checks before the progress; false ends the job.
        std::function<bool()> vorbereiten;
        // The transfer steps; they report into the protocol.
        std::function<void()> ausfuehren;
        // Writes the period's status; runs after the steps, also when they throw.
        std::function<void()> status_schreiben;
    };
    // Runs a job to its end. False when it ended before its progress opened.
    // An exception of the steps leaves after the end of the job.
    bool fuehre_aus(const Auftrag &auftrag);

private:
    ProtokollAusgabe *FAusgabe;
    elster::SignaturPasswortDialog *FPasswortdialog;
    elster::Signatur FSignatur;
    int FBalkenMax = 0;
    bool FLaeuft = false;
    bool FCursor = false;
};

} // namespace elster_app
