#pragma once
// Certificates of the transfer: the name and place of the tax office's
// certificate file, and the choice of the user's signature certificate from
// the certificate store (a folder per user, platform/crypto/zertifikatsspeicher.h).

#include "elster/core/signatur.h"
#include "platform/crypto/zertifikatsspeicher.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "elster/core/verbindung_protokoll.h"

#include <optional>

namespace elster {

// "finanz.cer", or "finanz2.cer" when the calendar year at program start is
// 2010 or later. The program fixes the year once at start.
QString finanzamt_zertifikat_name(int jahrBeiProgrammstart);

// Makes sure konf1 + "elsterlink/" + name exists (lower-cased); a file lying
// directly in konf1 is moved there. Otherwise a protocol line and a message.
bool pruefe_finanzamt_zertifikat(const QString &konf1, const QString &dateiname, TransferProtokoll &protokoll);

// One row of the certificate choice.
struct ZertifikatZeile {
    QString id;              // serial: upper-case hex pairs separated by blanks
    QString ausgegebenFuer;  // subject CN or O
    QString ausgegebenVon;   // issuer CN or O
    QString gueltigAb;       // default short date and time format
    QString gueltigBis;
    QString privateKey;      // "Ja" / "Nein"
    int eintrag = -1;        // index into the store's entries
};

// The key usages present, in the dialog's order, separated by ", ".
QString verwendung_text(std::optional<unsigned> schluesselverwendung);

// The program-wide store and the name of the certificate chosen last.
class ZertifikatsWahl {
public:
    explicit ZertifikatsWahl(platform::crypto::ZertifikatsSpeicher speicher = platform::crypto::ZertifikatsSpeicher());

    platform::crypto::ZertifikatsSpeicher &speicher() { return speicher_; }
    // Reads the store; protected files ask the password source.
    void laden(const platform::crypto::ZertifikatsSpeicher::PasswortQuelle &passwort = {});
    // One line per store file that could not be read: file name and the
    // crypto error text (a wrong PKCS#12 password gives the password hint).
    QStringList fehlermeldungen() const;
    // Rows of the certificates whose key usage includes the digital signature.
    QList<ZertifikatZeile> zeilen() const;

    const QString &gewaehlterName() const { return name_; }
    void setzeGewaehltenName(const QString &name) { name_ = name; }
    void vergiss() { name_.clear(); }

    // The first certificate in store order whose key usage extension has the
    // digital signature bit equal to the wish and whose subject CN equals the
    // chosen name.
    std::optional<platform::crypto::SpeicherEintrag> suche_windows_zertifikat(bool digitaleSignatur) const;

private:
    platform::crypto::ZertifikatsSpeicher speicher_;
    QString name_;
};

// Key and certificate of the chosen signing certificate for the signature
// (Signatur::zertifikatAusSpeicher); none when not found or without key.
std::optional<SignaturSchluessel> signaturschluessel_aus_speicher(const ZertifikatsWahl &wahl);

// The program's one choice (lives as long as the program).
ZertifikatsWahl &zertifikatswahl();

} // namespace elster
