#include "elster/app/kern_naht.h"

#include "elster/app/startwerte.h"
#include "foundation/hdinit.h"
#include "foundation/pfad.h"
#include "foundation/ui.h"
#include "platform/fs/path.h"

#include <QFileInfo>

namespace elster_app::naht {

void lies_einstellungen(bool mit_signatur)
{
    // SEAM: the settings file is read by elster/core; until then the values
    // in memory stand.
    if (!mit_signatur)
        einstellungen.SignaturAuth = false;
}

void protokoll_zeile(const QString &text)
{
    // SEAM: elster/core converts to the DOS code page while protokoll_ascii is on.
    protokoll_liste.append(text);
}

void protokoll_ausgeben(const std::function<void(const QString &)> &druckeln)
{
    for (const QString &zeile : std::as_const(protokoll_liste))
        druckeln(zeile.left(255));
    protokoll_liste.clear();
}

bool frage_verbindung_trennen()
{
    if (!verbindung_benutzt || !einstellungen.BeiEndeWarnen)
        return false;
    // There is no dial-up connection to hang up on this platform.
    return foundation::ui().question(QStringLiteral("Bestätigung"),
                                     QStringLiteral("Ihre Internetverbindung besteht noch.\nSoll diese getrennt werden ?"));
}

void setze_finanzamt_zertifikat_ungelesen() {}
void leere_sitzungsschluessel() {}
void leere_abholwerte() {}
void loesche_schluesselmaterial() {}

bool pruefe_signaturdatei()
{
    // SEAM: the full check (signer name, password, PKCS#12) is in elster/core;
    // here only the file's presence.
    const QString datei = QString::fromLatin1(signaturdatei);
    if (!platform::fs::findExisting(foundation::lokalerPfad(signaturdatei)).isEmpty())
        return true;
    const QString zeile = QStringLiteral("Signaturdatei ") + datei + QStringLiteral(" nicht vorhanden!");
    protokoll_zeile(zeile);
    foundation::ui().message(QStringLiteral("Hinweis"),
                             zeile + u'\n' +
                                 QStringLiteral("Deaktivieren Sie in den Parametern \"Signatur\", oder kopieren Sie die\n") +
                                 QStringLiteral("Signaturdatei nach ") +
                                 QString::fromLatin1(foundation::konf[1]).toLower() + QStringLiteral("elsterlink"),
                             foundation::MessageKind::Information);
    return false;
}

} // namespace elster_app::naht
