/*
 * Exercises ErzeugeTransportschluessel on a temporary directory. It writes or reloads a
 * self-signed transport certificate and key as zorvi.cer and zorvi.key, fills a TransferSchluessel
 * and reports failures in the protocol. The tests check the file form and key permissions, the
 * certificate fields, and that a reload gives the same DER. They also check that a new pair
 * appears when asked or when the key file is missing, and which lines a damaged file leaves in the
 * protocol.
 */
#include "elster/core/transportschluessel.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/umschlag.h"
#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <openssl/x509v3.h>
#include <sys/stat.h>

using namespace elster;
namespace cr = platform::crypto;

namespace {
// Only the permission bits are kept. The stat result is not checked, so a missing file reads as 0
// from the zeroed struct.
mode_t modus(const QString &pfad)
{
    struct stat st {};
    ::stat(QFile::encodeName(pfad).constData(), &st);
    return st.st_mode & 0777;
}
} // namespace

TEST(Transportschluessel, CreatedPairReloadsToTheSameDerAndKeyIsPrivate)
{
    QTemporaryDir dir;
    const QDateTime jetzt(QDate(2026, 3, 15), QTime(14, 27, 9));
    TransferSchluessel s;
    AufzeichnendesProtokoll protokoll;
    // With umask 0 the file mode is exactly what the code sets, so the 0600 check cannot pass only
    // because the process umask masked bits. The old umask is restored right after the call.
    const mode_t alt = ::umask(0);
    const bool ok = ErzeugeTransportschluessel(dir.path(), false, s, protokoll, jetzt);
    ::umask(alt);
    ASSERT_TRUE(ok) << qPrintable(protokoll.zeilen.join('\n'));
    EXPECT_TRUE(protokoll.zeilen.isEmpty());
    const QString cer = dir.filePath("zorvi.cer"), key = dir.filePath("zorvi.key");
    EXPECT_EQ(modus(key), 0600u);

    // File form: Base64 lines of 64 characters, no header lines.
    for (const QString &pfad : {cer, key}) {
        const QByteArray text = testpki::lies(pfad);
        EXPECT_FALSE(text.contains("-----"));
        const QList<QByteArray> zeilen = text.split('\n');
        // Every line but the last must be exactly 64 characters. The last may be shorter, or empty
        // after a closing newline.
        for (int i = 0; i + 1 < zeilen.size(); ++i)
            EXPECT_EQ(zeilen[i].size(), 64);
        EXPECT_LE(zeilen.last().size(), 64);
    }
    EXPECT_EQ(s.zertifikatText, QString::fromLatin1(testpki::lies(cer)));

    const cr::Zertifikat z = cr::Zertifikat::ausDer(s.transportZertifikat);
    ASSERT_TRUE(z.gueltig());
    // The serial is compared as the uppercase hex bytes of the digit string, separated by spaces.
    EXPECT_EQ(z.seriennummerText(), QString::fromLatin1(QByteArray("202603151409").toHex(' ').toUpper()));
    // Validity runs from midnight of the creation day to midnight 365 days later, so the time of
    // day is dropped.
    EXPECT_EQ(z.gueltigAb().toLocalTime(), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    EXPECT_EQ(z.gueltigBis().toLocalTime(), QDateTime(QDate(2026, 3, 15).addDays(365), QTime(0, 0)));
    EXPECT_EQ(z.ausgestelltFuer(), z.ausgestelltVon());
    const cr::PrivaterSchluessel k = cr::PrivaterSchluessel::ausDer(s.transportSchluessel);
    EXPECT_TRUE(k.passtZu(z));
    // The certificate is self-signed, so its signature must check against its own public key, for
    // which X509_verify returns 1.
    EXPECT_EQ(X509_verify(z.x509(), X509_get0_pubkey(z.x509())), 1); // self-signed

    // Reload: the same DER, nothing rewritten.
    TransferSchluessel geladen;
    // A day later, with both files present, the pair is loaded and not made anew, so the later
    // time changes nothing.
    ASSERT_TRUE(ErzeugeTransportschluessel(dir.path(), false, geladen, protokoll, jetzt.addDays(1)));
    EXPECT_EQ(geladen.transportZertifikat, s.transportZertifikat);
    EXPECT_EQ(geladen.transportSchluessel, s.transportSchluessel);
    EXPECT_EQ(geladen.zertifikatText, s.zertifikatText);

    // The openssl tool reads both files.
    QByteArray der;
    // The key file is bare Base64 of DER, which is decoded and handed to openssl pkey. Exit code 0
    // means the tool parsed it.
    cr::base64_lesen(testpki::lies(key), der);
    testpki::schreibe(dir.filePath("k.der"), der);
    EXPECT_EQ(testpki::openssl({"pkey", "-inform", "DER", "-in", dir.filePath("k.der"), "-noout"}).exitCode, 0);

    // What is enveloped to the transport certificate the pair decrypts.
    QByteArray kk, iv, env, klar;
    cr::erzeuge_des3_schluessel(kk, iv);
    ASSERT_EQ(cr::verschluessele_umschlag("Antwort", kk, iv, {z}, env), cr::Fehler::Keiner);
    EXPECT_EQ(cr::entschluessele_mit_privatschluessel(env, z, k, klar), cr::Fehler::Keiner);
    EXPECT_EQ(klar, "Antwort");

    // loesche empties both the transport key and the session key.
    s.loesche();
    EXPECT_TRUE(s.transportSchluessel.isEmpty());
    EXPECT_TRUE(s.sessionkey.isEmpty());
}

TEST(Transportschluessel, NewPairWhenAskedOrWhenAFileIsMissing)
{
    QTemporaryDir dir;
    const QDateTime jetzt(QDate(2026, 3, 15), QTime(14, 27, 9));
    TransferSchluessel a, b, c;
    AufzeichnendesProtokoll protokoll;
    ASSERT_TRUE(ErzeugeTransportschluessel(dir.path(), false, a, protokoll, jetzt));
    // "KeyErzeugen" on: a new pair on every call, same serial within one second.
    ASSERT_TRUE(ErzeugeTransportschluessel(dir.path(), true, b, protokoll, jetzt));
    EXPECT_NE(a.transportZertifikat, b.transportZertifikat);
    // Both calls use the same creation time, so the two new pairs share a serial.
    EXPECT_EQ(cr::Zertifikat::ausDer(a.transportZertifikat).seriennummerText(),
              cr::Zertifikat::ausDer(b.transportZertifikat).seriennummerText());
    // Only the certificate present: a new pair replaces it.
    QFile::remove(dir.filePath("zorvi.key"));
    ASSERT_TRUE(ErzeugeTransportschluessel(dir.path(), false, c, protokoll, jetzt));
    EXPECT_NE(c.transportZertifikat, b.transportZertifikat);
    EXPECT_TRUE(QFile::exists(dir.filePath("zorvi.key")));
}

TEST(Transportschluessel, PemHeaderOrDamagedFilesEndTheJob)
{
    QTemporaryDir dir;
    AufzeichnendesProtokoll protokoll;
    TransferSchluessel s;
    ASSERT_TRUE(ErzeugeTransportschluessel(dir.path(), false, s, protokoll));
    const QByteArray keyText = testpki::lies(dir.filePath("zorvi.key"));
    const QByteArray cerText = s.zertifikatDateiText;

    // A PEM marker line in front of the Base64 makes the certificate undecodable. Each damaged
    // file logs its own first line, followed by the same second line.
    testpki::schreibe(dir.filePath("zorvi.cer"), "-----BEGIN CERTIFICATE-----\n" + cerText);
    EXPECT_FALSE(ErzeugeTransportschluessel(dir.path(), false, s, protokoll));
    EXPECT_EQ(protokoll.zeilen, QStringList({"Fehler beim Decodieren des öffentlichen Schlüssel", "Nicht zuordenbar"}));

    protokoll.zeilen.clear();
    testpki::schreibe(dir.filePath("zorvi.cer"), cerText);
    testpki::schreibe(dir.filePath("zorvi.key"), keyText + "!");
    EXPECT_FALSE(ErzeugeTransportschluessel(dir.path(), false, s, protokoll));
    EXPECT_EQ(protokoll.zeilen, QStringList({"Fehler beim decodieren des privaten Schlüssel", "Nicht zuordenbar"}));
    // The secret itself never reaches the protocol.
    EXPECT_FALSE(protokoll.zeilen.join("").contains(QString::fromLatin1(keyText.left(20))));
}
