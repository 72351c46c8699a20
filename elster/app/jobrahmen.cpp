#include "elster/app/jobrahmen.h"

#include "elster/app/kern_naht.h"
#include "foundation/ui.h"

#include <QApplication>
#include <QCursor>

namespace elster_app {

bool Uebertragungsrahmen::BereiteUebertragungVor(int anzahl, bool signieren_erlaubt)
{
    naht::lies_einstellungen(signieren_erlaubt);
    naht::setze_finanzamt_zertifikat_ungelesen();
    naht::protokoll_ascii = true;
    schritte = anzahl;
    naht::leere_sitzungsschluessel();
    naht::leere_abholwerte();
    naht::uebertragungsstatus = '2';
    naht::nur_anzeigen = false;
    if (naht::einstellungen.SignaturAuth) {
        if (!naht::einstellungen.SigSpeicher && !naht::pruefe_signaturdatei())
            return false;
        ++schritte;
    }
    return true;
}

bool Uebertragungsrahmen::StarteFortschritt(int anzahl)
{
    if (!FAusgabe->open(false))
        return false;
    FLaeuft = true;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FCursor = true;
    }
    // SEAM: Balken_Oeffnen / Balken_Max of foundation/ui once they are on main.
    foundation::ui().progressBarOpen(QStringLiteral("Bitte haben Sie etwas Geduld..."));
    FBalkenMax = anzahl;
    schritte = 1;
    fortschritt();
    return true;
}

void Uebertragungsrahmen::fortschritt()
{
    // SEAM: fortschritt of elster/core (Balken_Ist) once it is on main.
    if (FBalkenMax > 0)
        foundation::ui().progressPercent(qBound(0, schritte * 100 / FBalkenMax, 100));
    foundation::ui().pump();
    ++schritte;
}

void Uebertragungsrahmen::BeendeUebertragung()
{
    naht::protokoll_ausgeben([this](const QString &zeile) { FAusgabe->line(zeile); });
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
    naht::loesche_schluesselmaterial();
}

bool Uebertragungsrahmen::PruefeDatenlieferant(const QString &programm)
{
    if (!naht::DatenLieferant.left(255).trimmed().isEmpty())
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
            if (auftrag.status_schreiben && !naht::nur_anzeigen)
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
        abschluss();
        throw;
    }
    abschluss();
    return true;
}

} // namespace elster_app
