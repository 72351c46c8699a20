/*
 * Loads a folder of certificate files into a list of entries, each pairing a certificate with a
 * matching private key when one is found, and collects per-file errors beside them. laden()
 * empties both lists and calls ladeDatei() for every matching file in name order. PKCS#12 files go
 * through lade_pkcs12. Other files are read as a PEM sequence or as one DER certificate, and their
 * keys come from the same file and from a sibling .key file. Passwords are asked from the caller's
 * PasswortQuelle only when a file needs one, and the returned buffers are wiped with
 * loesche_geheimnis. The search methods walk the entries in load order.
 */
#include "platform/crypto/zertifikatsspeicher.h"

#include "platform/crypto/ossl.h"
#include "platform/crypto/pkcs12.h"

#include <openssl/pem.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::crypto {

using namespace detail;

namespace {

// ok is false only when the file cannot be opened. An empty readable file gives ok true and no
// data.
QByteArray lies(const QString &pfad, bool &ok)
{
    QFile f(pfad);
    ok = f.open(QIODevice::ReadOnly);
    return ok ? f.readAll() : QByteArray();
}

// Carries the source and the path of the file being read through OpenSSL's void* callback
// argument, so the source is asked with that path. For a sibling key, that is the .key file.
struct PemPasswort {
    const ZertifikatsSpeicher::PasswortQuelle *quelle;
    QString datei;
};

// This is OpenSSL's pem_password_cb: it writes into buf and returns the byte count, and the
// unnamed argument is the read/write flag. Returning 0 when there is no source means no password,
// so an encrypted key cannot be read.
int pem_passwort(char *buf, int size, int, void *u)
{
    auto *pp = static_cast<PemPasswort *>(u);
    if (!pp->quelle || !*pp->quelle)
        return 0;
    QByteArray pw = (*pp->quelle)(pp->datei);
    const int n = int(qMin<qsizetype>(pw.size(), size));
    memcpy(buf, pw.constData(), size_t(n));
    loesche_geheimnis(pw);
    return n;
}

QList<PrivaterSchluessel> pem_schluessel(const QByteArray &daten, PemPasswort &pp)
{
    QList<PrivaterSchluessel> r;
    // A plain text test skips the BIO for data without a PEM private key header, such as
    // certificate-only files or DER.
    if (!daten.contains("PRIVATE KEY-----"))
        return r;
    BioPtr bio(BIO_new_mem_buf(daten.constData(), int(daten.size())));
    // PEM_read_bio_PrivateKey passes over blocks of other types, such as CERTIFICATE. The loop
    // ends at the end of the data or at the first key that cannot be decoded or decrypted. ausEvp
    // takes its own reference, so the one returned here is freed at once.
    while (EVP_PKEY *k = PEM_read_bio_PrivateKey(bio.get(), nullptr, pem_passwort, &pp)) {
        r.append(PrivaterSchluessel::ausEvp(k));
        EVP_PKEY_free(k);
    }
    clearErrors();
    return r;
}

// For example, "ab:cd ef" becomes "ABCDEF", the same form the fingerprint accessors produce.
QString normiere(QString hex)
{
    hex.remove(QLatin1Char(':'));
    hex.remove(QLatin1Char(' '));
    return hex.toUpper();
}

} // namespace

QString ZertifikatsSpeicher::standardOrdner()
{
    QString basis = qEnvironmentVariable("XDG_DATA_HOME");
    if (basis.isEmpty())
        basis = QDir::homePath() + QStringLiteral("/.local/share");
    return basis + QStringLiteral("/elsterlink/zertifikate");
}

ZertifikatsSpeicher::ZertifikatsSpeicher(QString ordner) : ordner_(std::move(ordner)) {}

void ZertifikatsSpeicher::laden(const PasswortQuelle &passwort)
{
    // The old entries and errors are dropped first, so after a reload the lists reflect only the
    // folder's current files.
    eintraege_.clear();
    fehler_.clear();
    QDir dir(ordner_);
    const QStringList dateien = dir.entryList({"*.p12", "*.pfx", "*.pem", "*.crt", "*.cer"},
                                              QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &d : dateien)
        ladeDatei(dir.filePath(d), passwort);
}

void ZertifikatsSpeicher::ladeDatei(const QString &pfad, const PasswortQuelle &passwort)
{
    bool ok = false;
    const QByteArray daten = lies(pfad, ok);
    if (!ok) {
        fehler_.append({pfad, Fehler::Datei});
        return;
    }
    // The suffix is lowered, so "X.P12" is handled like "x.p12".
    const QString endung = QFileInfo(pfad).suffix().toLower();
    if (endung == QLatin1String("p12") || endung == QLatin1String("pfx")) {
        Pkcs12Inhalt inhalt;
        // Files without a password open directly; others ask the source.
        Fehler f = lade_pkcs12(daten, QByteArray(), inhalt);
        // Only a password error leads to asking the source; other errors are recorded at once. An
        // empty password skips the second attempt, so the password error stays recorded.
        if (f == Fehler::Pkcs12Passwort && passwort) {
            QByteArray pw = passwort(pfad);
            if (!pw.isEmpty())
                f = lade_pkcs12(daten, pw, inhalt);
            loesche_geheimnis(pw);
        }
        if (f != Fehler::Keiner) {
            fehler_.append({pfad, f});
            return;
        }
        // A PKCS#12 file always yields exactly one entry.
        eintraege_.append({inhalt.zertifikat, inhalt.schluessel, pfad});
        return;
    }

    // PEM (possibly several certificates and keys) or a single DER certificate.
    QList<Zertifikat> zerts;
    {
        BioPtr bio(BIO_new_mem_buf(daten.constData(), int(daten.size())));
        // Reads every PEM certificate in order. ausX509 takes its own reference, so the one
        // returned by the reader is freed at once. The error left by the final failed read is
        // cleared below.
        while (X509 *x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            zerts.append(Zertifikat::ausX509(x));
            X509_free(x);
        }
        clearErrors();
    }
    // DER is tried only when no PEM certificate was found. ausDer rejects data with trailing
    // bytes.
    if (zerts.isEmpty()) {
        Zertifikat z = Zertifikat::ausDer(daten);
        if (z.gueltig())
            zerts.append(z);
    }
    if (zerts.isEmpty()) {
        fehler_.append({pfad, Fehler::UngueltigesFormat});
        return;
    }
    PemPasswort pp{&passwort, pfad};
    QList<PrivaterSchluessel> keys = pem_schluessel(daten, pp);
    // Same directory and base name up to the last dot. For example, "d/a.crt" gives "d/a.key", and
    // "d/x.y.pem" gives "d/x.y.key".
    const QString keyDatei = QFileInfo(pfad).path() + QLatin1Char('/') + QFileInfo(pfad).completeBaseName()
        + QStringLiteral(".key");
    if (QFile::exists(keyDatei)) {
        bool kok = false;
        QByteArray k = lies(keyDatei, kok);
        PemPasswort kp{&passwort, keyDatei};
        if (kok)
            keys += pem_schluessel(k, kp);
        loesche_geheimnis(k);
    }
    // Each certificate gets the first key for which passtZu holds. One key may pair with several
    // certificates, and a certificate without a match is still listed, with an empty key.
    for (const Zertifikat &z : zerts) {
        PrivaterSchluessel passend;
        for (const PrivaterSchluessel &k : keys)
            if (k.passtZu(z)) {
                passend = k;
                break;
            }
        eintraege_.append({z, passend, pfad});
    }
}

std::optional<SpeicherEintrag> ZertifikatsSpeicher::sucheName(const QString &name,
                                                             std::optional<bool> digitaleSignatur) const
{
    // With a wanted flag, entries that lack a key usage extension are skipped, whichever value is
    // wanted.
    for (const SpeicherEintrag &e : eintraege_) {
        if (digitaleSignatur) {
            const auto ku = e.zertifikat.schluesselverwendung();
            if (!ku || bool(*ku & DigitaleSignatur) != *digitaleSignatur)
                continue;
        }
        if (e.zertifikat.subjektName() == name)
            return e;
    }
    return std::nullopt;
}

std::optional<SpeicherEintrag> ZertifikatsSpeicher::sucheFingerabdruck(const QString &fingerabdruck) const
{
    const QString f = normiere(fingerabdruck);
    // Input made only of blanks and colons normalises to empty and matches nothing.
    if (f.isEmpty())
        return std::nullopt;
    for (const SpeicherEintrag &e : eintraege_)
        if (e.zertifikat.fingerabdruckSha1() == f || e.zertifikat.fingerabdruckSha256() == f)
            return e;
    return std::nullopt;
}

QList<SpeicherEintrag> ZertifikatsSpeicher::mitVerwendung(unsigned bits) const
{
    QList<SpeicherEintrag> r;
    for (const SpeicherEintrag &e : eintraege_) {
        const auto ku = e.zertifikat.schluesselverwendung();
        // All requested bits must be set. Passing bits 0 returns every entry that has a key usage
        // extension.
        if (ku && (*ku & bits) == bits)
            r.append(e);
    }
    return r;
}

} // namespace platform::crypto
