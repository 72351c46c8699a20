/*
 * Runs a filing job in fixed stages: preparation resets the shared job values and checks the
 * signature, then the output job and the bar open, the job's steps run, and an end writes the
 * protocol and drops the key material. fuehre_aus chains these stages, and once the bar is open
 * the end runs even when a step throws.
 */
#include "elster/app/jobrahmen.h"

#include "elster/app/auftraege_werte.h"
#include "elster/app/startwerte.h"
#include "elster/core/antwort.h"
#include "elster/core/einstellungen.h"
#include "elster/core/lieferant.h"
#include "elster/core/protokoll.h"
#include "elster/core/status.h"
#include "foundation/hdinit.h"
#include "foundation/ui.h"

#include <QApplication>
#include <QCursor>

namespace elster_app {

Uebertragungsrahmen::Uebertragungsrahmen(ProtokollAusgabe &ausgabe, elster::SignaturPasswortDialog &passwortdialog)
    : FAusgabe(&ausgabe), FPasswortdialog(&passwortdialog), FSignatur(foundation::konfPfad(1), elster::laufprotokoll())
{
    // Copies the start switch, so the start values must be set before the frame is built.
    FSignatur.iso1 = iso_8859_1;
}

Uebertragungsrahmen::~Uebertragungsrahmen() = default;

bool Uebertragungsrahmen::BereiteUebertragungVor(int anzahl, bool signieren_erlaubt)
{
    elster::lies_einstellungen(signieren_erlaubt);
    setze_finanzamt_zertifikat_ungelesen();
    elster::protokoll_ascii = true;
    schritte = anzahl;
    leere_sitzungsschluessel();
    elster::abholzeitraum_von.clear();
    elster::abholzeitraum_bis.clear();
    elster::abholeinschraenkung.clear();
    leere_abholwerte();
    // '2' marks a job whose answer is not yet judged.
    elster::uebertragungsstatus = QLatin1Char('2');
    elster::nur_anzeigen = false;
    FSignatur.SigSpeicher = elster::einstellungen.SigSpeicher;
    if (elster::einstellungen.SignaturAuth) {
        // Without a signature store, the signature file is checked with the password dialog before
        // anything is opened; a failed check ends the job here.
        if (!elster::einstellungen.SigSpeicher && !FSignatur.pruefe_signaturdatei(*FPasswortdialog))
            return false;
        // Signing adds one step: a job announcing 10 steps gets a bar of 11.
        ++schritte;
    }
    return true;
}

bool Uebertragungsrahmen::StarteFortschritt(int anzahl)
{
    // A cancelled device choice returns before the cursor or the bar is touched, so there is
    // nothing to undo.
    if (!FAusgabe->open(false))
        return false;
    FLaeuft = true;
    // Only a widget application has a cursor to override; FCursor records that it was set so the
    // end restores it once.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FCursor = true;
    }
    foundation::ui().progressBarOpen(QStringLiteral("Bitte haben Sie etwas Geduld..."));
    FBalkenMax = anzahl;
    schritte = 1;
    fortschritt();
    return true;
}

void Uebertragungsrahmen::fortschritt()
{
    elster::fortschritt(schritte, FBalkenMax);
}

void Uebertragungsrahmen::BeendeUebertragung()
{
    // The protocol is written while the output job is still open, which is why the job is closed
    // last.
    elster::protokoll_ausgeben([this](const QString &zeile) { FAusgabe->line(zeile); });
    if (FCursor) {
        QApplication::restoreOverrideCursor();
        FCursor = false;
    }
    LoescheSchluessel();
    foundation::ui().progressClose();
    FAusgabe->close();
    FLaeuft = false;
}

void Uebertragungsrahmen::LoescheSchluessel()
{
    // The session key stays until the next job's preparation.
    loesche_schluesselmaterial();
    FSignatur.loesche();
}

bool Uebertragungsrahmen::PruefeDatenlieferant(const QString &programm)
{
    // Only the first 255 characters count, and a text of blanks is treated as missing.
    if (!DatenLieferant.left(255).trimmed().isEmpty())
        return true;
    foundation::ui().message(QStringLiteral("Hinweis"),
                             QStringLiteral("Fehlender Eintrag beim Datenlieferant.\nTragen Sie den Datenlieferant in der ") +
                                 programm + QStringLiteral(" ein!"),
                             foundation::MessageKind::Information);
    return false;
}

bool Uebertragungsrahmen::fuehre_aus(const Auftrag &auftrag)
{
    if (!BereiteUebertragungVor(auftrag.schritte, auftrag.signieren_erlaubt))
        return false;
    if (auftrag.vorbereiten && !auftrag.vorbereiten())
        return false;
    if (!StarteFortschritt(schritte))
        return false;
    // The end runs however the steps end; an exception goes on to the
    // window's command guard, which shows its text.
    const auto abschluss = [&] {
        try {
            // A display-only run writes no status. If writing the status throws, the end still
            // runs and the exception goes on.
            if (auftrag.status_schreiben && !elster::nur_anzeigen)
                auftrag.status_schreiben();
        } catch (...) {
            BeendeUebertragung();
            throw;
        }
        BeendeUebertragung();
    };
    try {
        if (auftrag.ausfuehren)
            auftrag.ausfuehren();
    } catch (...) {
        // If writing the status throws here as well, that exception is the one that leaves.
        abschluss();
        throw;
    }
    abschluss();
    return true;
}

} // namespace elster_app
