/*
 * Loads the transport certificate and private key from their two Base64 files in the working
 * folder, or creates a new self-signed RSA pair and writes both files. ErzeugeTransportschluessel
 * picks the path. lade and erzeuge fill the same TransferSchluessel with both the file text and
 * the decoded DER bytes, and log every failure to the protocol before returning false. On success
 * the certificate's file text is also kept as a string in zertifikatText.
 */
#include "elster/core/transportschluessel.h"

#include "elster/core/protokoll_zeilen.h"
#include "elster/core/sb_fehler.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/fehler.h"
#include "platform/crypto/private_datei.h"
#include "platform/crypto/selbstsigniert.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace elster {

namespace cr = platform::crypto;

namespace {

// Reads the whole file into daten; only an open failure is logged, with the path and Qt's error
// text.
bool lies(const QString &pfad, QByteArray &daten, TransferProtokoll &protokoll)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Lesen der Datei %1: %2").arg(pfad, f.errorString());
        return false;
    }
    daten = f.readAll();
    return true;
}

// The certificate is read and decoded before the key file is touched, so a bad certificate ends
// the load with the key fields unchanged.
bool lade(const QString &cer, const QString &key, TransferSchluessel &s, TransferProtokoll &protokoll)
{
    const QString base64Fehler = sb_fehlertext(cr::code(cr::Fehler::Base64));
    if (!lies(cer, s.zertifikatDateiText, protokoll))
        return false;
    if (!cr::base64_lesen(s.zertifikatDateiText, s.transportZertifikat)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Decodieren des öffentlichen Schlüssel") << base64Fehler;
        return false;
    }
    if (!lies(key, s.schluesselDateiText, protokoll))
        return false;
    if (!cr::base64_lesen(s.schluesselDateiText, s.transportSchluessel)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim decodieren des privaten Schlüssel") << base64Fehler;
        return false;
    }
    return true;
}

bool erzeuge(const QString &cer, const QString &key, TransferSchluessel &s, TransferProtokoll &protokoll,
             const QDateTime &jetzt)
{
    QFile::remove(cer);
    QFile::remove(key);
    const cr::PrivaterSchluessel k = cr::PrivaterSchluessel::erzeugeRsa(2048);
    cr::ZertifikatAntrag a;
    a.name = {{"C", "DE"},
              {"ST", "Baden-Wuerttemberg"},
              {"L", "Stuttgart"},
              {"O", "Handwerkssuite"},
              {"OU", "Elsterlink"},
              {"CN", "Elsterlink Transport"},
              {"emailAddress", "elster@handwerkssuite.invalid"}};
    // Twelve digits from the creation time: four for the year, then two each for month, day, hour
    // and second.
    a.seriennummer = jetzt.toString(QStringLiteral("yyyyMMddhhss")).toLatin1();
    // Validity starts at midnight of the creation day in the same time spec, so a pair made late
    // in the day is valid from that day's start; the end is 365 days later.
    a.gueltigAb = QDateTime(jetzt.date(), QTime(0, 0), jetzt.timeSpec());
    a.gueltigBis = a.gueltigAb.addDays(365);
    const cr::Zertifikat z = cr::erzeuge_selbstsigniert(a, k);

    // An empty DER form means the certificate could not be built, and nothing is written then.
    s.transportZertifikat = z.der();
    if (s.transportZertifikat.isEmpty()) {
        zeilen(protokoll) << QStringLiteral("Der öffentliche Schlüssel hat eine Länge von 0");
        return false;
    }
    s.zertifikatDateiText = cr::base64_mit_zeilen(s.transportZertifikat);
    if (s.zertifikatDateiText.isEmpty()) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Codieren des öffentlichen Schlüssel");
        return false;
    }
    // QSaveFile replaces the file only on commit, so a short write or a failed commit leaves no
    // partly written certificate file.
    QSaveFile f(cer);
    if (!f.open(QIODevice::WriteOnly) || f.write(s.zertifikatDateiText) != s.zertifikatDateiText.size()
        || !f.commit()) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Schreiben der Datei %1: %2").arg(cer, f.errorString());
        return false;
    }

    s.transportSchluessel = k.derPkcs8();
    if (s.transportSchluessel.isEmpty()) {
        zeilen(protokoll) << QStringLiteral("Der private Schlüssel hat eine Länge von 0");
        return false;
    }
    s.schluesselDateiText = cr::base64_mit_zeilen(s.transportSchluessel);
    if (s.schluesselDateiText.isEmpty()) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Codieren des privaten Schlüssel");
        return false;
    }
    // The private key file is readable by the owner only.
    if (!cr::schreibe_private_datei(key, s.schluesselDateiText)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Schreiben der Datei %1").arg(key);
        return false;
    }
    return true;
}

} // namespace

bool ErzeugeTransportschluessel(const QString &arbeitsordner, bool keyErzeugen, TransferSchluessel &s,
                                TransferProtokoll &protokoll, const QDateTime &jetzt)
{
    const QDir dir(arbeitsordner);
    const QString cer = dir.filePath(kTransportZertifikatDatei);
    const QString key = dir.filePath(kTransportSchluesselDatei);
    // The stored pair is loaded only when no new key is asked for and both files exist; a single
    // missing file makes a whole new pair.
    const bool ok = (!keyErzeugen && QFile::exists(cer) && QFile::exists(key))
        ? lade(cer, key, s, protokoll)
        : erzeuge(cer, key, s, protokoll, jetzt);
    if (!ok)
        return false;
    s.zertifikatText = QString::fromLatin1(s.zertifikatDateiText);
    return true;
}

} // namespace elster
