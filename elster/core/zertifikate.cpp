/*
 * Finds the tax office's certificate file and selects the user's signature certificate from a
 * certificate store. The file check moves a copy lying directly in the configuration folder into
 * its elsterlink subfolder. ZertifikatsWahl wraps the store together with the last chosen subject
 * name. Its zeilen lists only entries whose key usage includes the digital signature, for the
 * choice dialog, and signaturschluessel_aus_speicher turns the chosen entry into a PEM key and
 * certificate. zertifikatswahl hands out one shared instance.
 */
#include "elster/core/zertifikate.h"

#include "elster/core/protokoll_zeilen.h"
#include "elster/core/sb_fehler.h"


#include <QFileInfo>

#include <QDir>
#include <QFile>
#include <QLocale>

namespace elster {

namespace cr = platform::crypto;

QString finanzamt_zertifikat_name(int jahrBeiProgrammstart)
{
    return jahrBeiProgrammstart >= 2010 ? QStringLiteral("finanz2.cer") : QStringLiteral("finanz.cer");
}

bool pruefe_finanzamt_zertifikat(const QString &konf1, const QString &dateiname, TransferProtokoll &protokoll)
{
    QString basis = konf1;
    if (!basis.endsWith(QLatin1Char('/')))
        basis += QLatin1Char('/');
    // Only the file part is lower-cased: the installation folder keeps its spelling.
    const QString name = dateiname.toLower();
    const QString ordner = basis + QStringLiteral("elsterlink");
    const QString pfad = ordner + QLatin1Char('/') + name;
    // The file is moved only when the target is missing, so an existing file in the subfolder is
    // never replaced. The existence test below decides the result either way.
    if (!QFile::exists(pfad) && QFile::exists(basis + name)) {
        QDir().mkpath(ordner);
        QFile::rename(basis + name, pfad);
    }
    if (QFile::exists(pfad))
        return true;
    const QString text = QStringLiteral("Zertifikatsdatei ") + pfad + QStringLiteral(" nicht vorhanden!");
    protokoll.meldung(text);
    return false;
}

QString verwendung_text(std::optional<unsigned> ku)
{
    // Without a key usage extension the text is empty.
    if (!ku)
        return {};
    static const struct {
        unsigned bit;
        const char *text;
    } namen[] = {
        {cr::DigitaleSignatur, "Digitale Signatur"}, {cr::NonRepudiation, "Non-repudiation"},
        {cr::KeyTransport, "Key Transport"},         {cr::DataEncipherment, "Data Encipherment"},
        {cr::KeyAgreement, "Key Agreement"},         {cr::CertificateSigning, "Certificate Signing"},
        {cr::CrlSigning, "CRL Signing"},             {cr::EncipherOnly, "Encipher only"},
        {cr::DecipherOnly, "Decipher only"},
    };
    QStringList teile;
    // Each set bit is named in table order; for example, the digital signature and key agreement
    // bits give "Digitale Signatur, Key Agreement".
    for (const auto &n : namen)
        if (*ku & n.bit)
            teile << QString::fromLatin1(n.text);
    return teile.join(QStringLiteral(", "));
}

ZertifikatsWahl::ZertifikatsWahl(cr::ZertifikatsSpeicher speicher) : speicher_(std::move(speicher)) {}

void ZertifikatsWahl::laden(const cr::ZertifikatsSpeicher::PasswortQuelle &passwort) { speicher_.laden(passwort); }

QStringList ZertifikatsWahl::fehlermeldungen() const
{
    QStringList r;
    for (const cr::SpeicherFehler &f : speicher_.fehler())
        r << QFileInfo(f.datei).fileName() + QStringLiteral(": ") + sb_fehlertext(cr::code(f.fehler));
    return r;
}

QList<ZertifikatZeile> ZertifikatsWahl::zeilen() const
{
    QList<ZertifikatZeile> r;
    const QLocale loc;
    const auto &eintraege = speicher_.eintraege();
    // Each row stores its index i, so the dialog can map a row back to its store entry even though
    // rows skip some entries.
    for (int i = 0; i < eintraege.size(); ++i) {
        const cr::Zertifikat &z = eintraege[i].zertifikat;
        const auto ku = z.schluesselverwendung();
        // Entries without the extension are skipped as well as those without the signature bit.
        if (!ku || !(*ku & cr::DigitaleSignatur))
            continue;
        r.append({z.seriennummerText(), z.ausgestelltFuer(), z.ausgestelltVon(),
                  loc.toString(z.gueltigAb().toLocalTime(), QLocale::ShortFormat),
                  loc.toString(z.gueltigBis().toLocalTime(), QLocale::ShortFormat),
                  eintraege[i].hatPrivatenSchluessel() ? QStringLiteral("Ja") : QStringLiteral("Nein"), i});
    }
    return r;
}

std::optional<cr::SpeicherEintrag> ZertifikatsWahl::suche_windows_zertifikat(bool digitaleSignatur) const
{
    // With no chosen name there is nothing to search for.
    if (name_.isEmpty())
        return std::nullopt;
    return speicher_.sucheName(name_, digitaleSignatur);
}

std::optional<SignaturSchluessel> signaturschluessel_aus_speicher(const ZertifikatsWahl &wahl)
{
    const auto e = wahl.suche_windows_zertifikat(true);
    // The entry must carry the digital signature bit and must have a private key.
    if (!e || !e->hatPrivatenSchluessel())
        return std::nullopt;
    return SignaturSchluessel{e->schluessel.pemPkcs8(), e->zertifikat.pem()};
}

ZertifikatsWahl &zertifikatswahl()
{
    // A function-local static, built on the first call and shared by every caller afterwards.
    static ZertifikatsWahl wahl;
    return wahl;
}

} // namespace elster
