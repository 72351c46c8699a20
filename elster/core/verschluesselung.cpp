/*
 * Encrypts the transfer's outgoing elements and decrypts and stores the authority's answers,
 * reporting every failure through a TransferProtokoll. Outgoing, codiere_datenteil puts the tax
 * office certificate into the keys and erzeuge_sessionkey adds the session key, both of which
 * verschluessele_tag reads when it packs, envelopes and Base64-encodes one element. Incoming,
 * werte_antwort_aus runs entschluessele_elemente once per layer. Each pass parses the text as an
 * XmlDokument, decrypts the matching elements in place and serialises the document again, and the
 * escaped markup is undone between passes. The readers at the end search stored answer files
 * depth-first for ticket, status code and test marker.
 */
#include "elster/core/verschluesselung.h"

#include "elster/core/protokoll_zeilen.h"
#include "elster/core/sb_fehler.h"
#include "elster/core/xml_dokument.h"
#include "elster/core/xml_routinen.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/umschlag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace elster {

namespace cr = platform::crypto;

namespace {

// First line of both root checks; the second line names the root that was found.
const QString kStruktur = QStringLiteral("Das Dokument enthält nicht die erwartete Struktur.");

// Plain bytes of a decrypted element as text: the encoding its XML
// declaration names, else UTF-8 when valid, else ISO-8859-1.
QString text_aus_bytes(const QByteArray &b)
{
    // Only the first 200 bytes are searched, read as Latin-1 so that every byte is one character;
    // for example, <?xml version="1.0" encoding="ISO-8859-15"?> captures ISO-8859-15.
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const auto m = decl.match(QString::fromLatin1(b.left(200)));
    if (m.hasMatch()) {
        // An unknown encoding name leaves the decoder invalid, and a decoding error rejects its
        // result; both cases fall through to UTF-8.
        QStringDecoder d(m.captured(1).toLatin1().constData());
        if (d.isValid()) {
            QString t = d.decode(b);
            if (!d.hasError())
                return t;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString t = utf8.decode(b);
    // The Latin-1 fallback cannot fail, because every byte maps to a character.
    return utf8.hasError() ? QString::fromLatin1(b) : t;
}

// Decrypts one element text; false with the protocol lines of a failure.
bool entschluessele_text(const QString &text, bool mitSessionkey, const TransferSchluessel &s, QString &klar,
                         TransferProtokoll &protokoll)
{
    QByteArray der;
    // Text that starts with "MI" is taken as Base64 of the DER. Any other text is used directly as
    // bytes, with its characters reduced to Latin-1.
    if (text.startsWith(QLatin1String("MI"))) {
        if (!cr::base64_lesen(text.toLatin1(), der)) {
            zeilen(protokoll) << QStringLiteral("Fehler %1 beim base64 decodieren.").arg(cr::code(cr::Fehler::Base64));
            return false;
        }
    } else {
        der = text.toLatin1();
    }
    QByteArray gz;
    cr::Fehler f;
    // The session key opens answers to this transfer; the other branch opens the envelope with the
    // transport certificate and key held in the keys.
    if (mitSessionkey) {
        f = cr::entschluessele_mit_inhaltsschluessel(der, s.sessionkey, gz);
    } else {
        const cr::PrivaterSchluessel key = cr::PrivaterSchluessel::ausDer(s.transportSchluessel);
        f = cr::entschluessele_mit_privatschluessel(der, cr::Zertifikat::ausDer(s.transportZertifikat), key, gz);
    }
    QByteArray plain;
    // A wrong key now and then passes the padding check; the gzip check
    // catches it, and it is the same failure for the user.
    if (f == cr::Fehler::Keiner && !cr::entpacke_gzip(gz, plain))
        f = cr::Fehler::InhaltEntschluesselung;
    if (f != cr::Fehler::Keiner) {
        const QString name = sb_fehlername(cr::code(f));
        zeilen(protokoll) << QStringLiteral("Fehler beim entschlüsseln (Fehler : ") + name + QLatin1Char(')');
        protokoll.zeige_fehler(QStringLiteral("Fehler beim entschlüsseln ( Fehler : ") + name + QLatin1Char(')'));
        return false;
    }
    // The element receives the decrypted XML as characters, so serialising later escapes its
    // markup.
    klar = text_aus_bytes(plain);
    return true;
}

// State shared by one walk. gefunden becomes true at the first match that is empty or decrypts,
// and from then on it decides what a failed match does.
struct Durchlauf {
    QString name;
    bool mitSessionkey;
    const TransferSchluessel &s;
    TransferProtokoll &protokoll;
    bool gefunden = false;
};

// Recursive walk over child elements in document order, comparing qualified names, so a prefixed
// element does not match a bare name. A match that decrypts gets its plain text and is not
// descended into. A failed match before any success is left unchanged and skipped; after a success
// its content is emptied. The child list is taken before setzeText, which changes only the child's
// own content.
void durchlaufe(XmlElement e, Durchlauf &d)
{
    for (XmlElement kind : e.elemente()) {
        bool hinein = true;
        if (kind.name() == d.name) {
            const QString text = lies_tagwert(kind).trimmed();
            if (text.isEmpty()) {
                d.gefunden = true;
            } else {
                QString klar;
                if (entschluessele_text(text, d.mitSessionkey, d.s, klar, d.protokoll)) {
                    kind.setzeText(klar);
                    d.gefunden = true;
                    hinein = false; // now a text node
                } else if (!d.gefunden) {
                    hinein = false;
                } else {
                    kind.setzeText(QString());
                }
            }
        }
        // Emptied wherever it is met, including inside a match that is being walked and when it is
        // itself the searched name.
        if (kind.name() == QLatin1String("TransportSchluessel"))
            kind.setzeText(QString());
        if (hinein)
            durchlaufe(kind, d);
    }
}

// The folders are created first. QSaveFile replaces the target only on commit, so a failed open, a
// short write or a failed commit leaves any earlier file unchanged; fehler then gets the device's
// error text.
bool schreibe_datei(const QString &pfad, const QByteArray &daten, QString &fehler)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(daten) != daten.size() || !f.commit()) {
        fehler = f.errorString();
        return false;
    }
    return true;
}

void ersetze(QByteArray &t, const char *von, const char *nach) { t.replace(von, nach); }

// The common path of data part and data package: Base64, decrypt, gunzip.
void entschluessele_paket(const QByteArray &text, QByteArray &aus, const char *was, const char *base64Text,
                          const char *decodeText, const char *entpackText,
                          const std::function<cr::Fehler(const QByteArray &, QByteArray &)> &entschluessele,
                          TransferProtokoll &protokoll)
{
    // aus is cleared first so that every failure path below leaves it empty; the caller's three
    // texts name the package in each protocol line.
    aus.clear();
    if (text.trimmed().isEmpty()) {
        zeilen(protokoll) << QStringLiteral("Fehler: %1 leer ?").arg(QLatin1String(was));
        return;
    }
    QByteArray der;
    if (!cr::base64_lesen(text.trimmed(), der)) {
        const int c = cr::code(cr::Fehler::Base64);
        zeilen(protokoll) << QString::fromUtf8(base64Text) + fehlercode_hex(c) << sb_fehlertext(c);
        return;
    }
    QByteArray gz;
    // entschluessele supplies the key: the session key for the data part, or the certificate's
    // private key for the data package.
    if (const cr::Fehler f = entschluessele(der, gz); f != cr::Fehler::Keiner) {
        zeilen(protokoll) << QString::fromUtf8(decodeText) + fehlercode_hex(cr::code(f)) + QLatin1Char('\n')
                + sb_fehlertext(cr::code(f));
        return;
    }
    // Cleared here as well, so that an empty result is the only sign of failure.
    if (!cr::entpacke_gzip(gz, aus)) {
        zeilen(protokoll) << QString::fromUtf8(entpackText)
                  << QStringLiteral("Die entschlüsselten Daten sind kein gültiges gzip-Format.");
        aus.clear();
    }
}

} // namespace

// Only reads and Base64-decodes the file; nothing is encrypted. The DER goes into the keys, and
// finanzamtZertifikatGelesen records that it was read.
bool codiere_datenteil(TransferSchluessel &s, const QString &zertifikatsdatei, TransferProtokoll &protokoll)
{
    QFile f(zertifikatsdatei);
    if (!f.open(QIODevice::ReadOnly)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Lesen der Datei %1: %2").arg(zertifikatsdatei, f.errorString());
        return false;
    }
    QByteArray der;
    if (!cr::base64_lesen(f.readAll(), der)) {
        const int c = cr::code(cr::Fehler::Base64);
        zeilen(protokoll) << QStringLiteral("Fehler #") + fehlercode_hex(c) + QStringLiteral(" beim codieren Datenteil")
                  << sb_fehlertext(c);
        return false;
    }
    s.finanzamtZertifikat = der;
    s.finanzamtZertifikatGelesen = true;
    zeilen(protokoll) << QStringLiteral("Finanzamt Zertifikat eingelesen");
    return true;
}

// verschluessele_tag draws its own IV for each element instead of using the iv set here.
bool erzeuge_sessionkey(TransferSchluessel &s, TransferProtokoll &protokoll)
{
    if (!cr::erzeuge_des3_schluessel(s.sessionkey, s.iv)) {
        zeilen(protokoll) << QStringLiteral("Sessionkey konnte nicht erzeugt werden. Verschlüsselung nicht möglich");
        return false;
    }
    return true;
}

// On success text holds the Base64; on any failure it keeps its plain content. The order is gzip,
// then a random IV, then the envelope to the one certificate, then Base64 with line breaks.
bool verschluessele_tag(const TransferSchluessel &s, QByteArray &text, const QString &tagname, TransferProtokoll &protokoll)
{
    QByteArray gz;
    if (!cr::packe_gzip(text, gz)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim packen des Tag ") + tagname
                  << QStringLiteral("Interner Fehler der Komprimierung");
        return false;
    }
    const QString gescheitert = QStringLiteral("Fehler : Verschlüsselung Tag ") + tagname + QStringLiteral(" gescheitert!");
    // A fresh IV per element; the key stays the transfer's.
    QByteArray iv;
    // Starts as Verschluesselung so that a failed random draw reports that code; an invalid
    // certificate reports KeineEmpfaenger instead.
    cr::Fehler f = cr::Fehler::Verschluesselung;
    QByteArray der;
    if (cr::erzeuge_zufall(iv, cr::kDes3IvLaenge)) {
        const cr::Zertifikat fa = cr::Zertifikat::ausDer(s.finanzamtZertifikat);
        f = fa.gueltig() ? cr::verschluessele_umschlag(gz, s.sessionkey, iv, {fa}, der) : cr::Fehler::KeineEmpfaenger;
    }
    if (f != cr::Fehler::Keiner) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Codieren Tag ") + tagname + QStringLiteral(" #")
                + fehlercode_hex(cr::code(f)) + QLatin1Char('\n') + sb_fehlertext(cr::code(f))
                  << gescheitert;
        return false;
    }
    const QByteArray b64 = cr::base64_mit_zeilen(der);
    // An empty Base64 result counts as a failure too.
    if (b64.isEmpty()) {
        zeilen(protokoll) << gescheitert;
        return false;
    }
    text = b64;
    return true;
}

// After a successful parse aus holds the re-serialised document even when nothing matched, and
// only the return value tells whether a match was found. A parse error or a wrong root leaves aus
// empty. Only the local name is compared, so a prefixed root such as x:Elster passes.
bool entschluessele_elemente(const QByteArray &ein, QByteArray &aus, bool mitSessionkey, const QString &elementname,
                             const TransferSchluessel &s, TransferProtokoll &protokoll)
{
    aus.clear();
    XmlDokument doc;
    if (!doc.laden(ein)) {
        zeilen(protokoll) << doc.fehler();
        return false;
    }
    const QString wurzel = doc.wurzel().lokalerName();
    if (wurzel != QLatin1String("Elster")) {
        zeilen(protokoll) << kStruktur << QStringLiteral("\"Elster\" erwartet, ") + wurzel + QStringLiteral(" gefunden.");
        return false;
    }
    Durchlauf d{elementname, mitSessionkey, s, protokoll};
    durchlaufe(doc.wurzel(), d);
    aus = doc.speichern();
    return d.gefunden;
}

bool werte_antwort_aus(const QByteArray &antworttext, int art, const QString &zieldatei, const TransferSchluessel &s,
                       TransferProtokoll &protokoll)
{
    if (antworttext.trimmed().isEmpty()) {
        zeilen(protokoll) << QStringLiteral("Die Rückantwort der Finanzverwaltung ist leer");
        return false;
    }
    QByteArray text;
    // Each pass stores decrypted XML as text, and serialising escapes it. Replacing &lt; and &gt;
    // turns that text back into elements that the next pass can find.
    if (!entschluessele_elemente(antworttext, text, true, QStringLiteral("DatenLieferant"), s, protokoll)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim erzeugen Tag Datenlieferant");
        return false;
    }
    ersetze(text, "&lt;", "<");
    ersetze(text, "&gt;", ">");
    QByteArray text2;
    if (!entschluessele_elemente(text, text2, true, QStringLiteral("DatenTeil"), s, protokoll)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim erzeugen DatenTeil");
        return false;
    }
    text = text2;
    // Only art 4 has a third layer, Nutzdaten, which is opened with the transport key rather than
    // the session key.
    if (art == 4) {
        ersetze(text, "&lt;", "<");
        ersetze(text, "&gt;", ">");
        if (!entschluessele_elemente(text, text2, false, QStringLiteral("Nutzdaten"), s, protokoll)) {
            zeilen(protokoll) << QStringLiteral("Fehler beim erzeugen Tag Nutzdaten");
            return false;
        }
        text = text2;
    }
    // These replacements act on every occurrence in the whole text, not only on the decrypted
    // parts.
    ersetze(text, "&lt;", "<");
    ersetze(text, "&gt;", ">");
    ersetze(text, "&amp;quot;", "\"");
    ersetze(text, "&amp;apos;", "\"");
    ersetze(text, "&apos;", "\"");
    // The serialisation escaped the decrypted XML's own entities a second
    // time; undo that too, or an '&' of the answer would be stored as "&amp;amp;".
    ersetze(text, "&amp;amp;", "&amp;");
    ersetze(text, "&amp;lt;", "&lt;");
    ersetze(text, "&amp;gt;", "&gt;");
    QString fehler;
    // On failure only the error text goes to the protocol; the decrypted answer is not kept
    // anywhere else.
    if (!schreibe_datei(zieldatei, text, fehler)) {
        zeilen(protokoll) << fehler;
        return false;
    }
    return true;
}

bool speichere_antwort(const QByteArray &antworttext, const QString &dateiname, TransferProtokoll &protokoll)
{
    QString fehler;
    if (!schreibe_datei(dateiname, antworttext, fehler)) {
        zeilen(protokoll) << QStringLiteral("Fehler beim Speichern Antwortdatei") + QLatin1Char('\n') + fehler;
        return false;
    }
    return true;
}

// Reporting and the empty-result rule come from entschluessele_paket; only the key is chosen here.
void entschluessele_datenteil(const QByteArray &text, QByteArray &aus, const TransferSchluessel &s,
                              TransferProtokoll &protokoll)
{
    entschluessele_paket(
        text, aus, "Datenteil", "Fehler beim decodieren Datenteil #", "Fehler beim Decodieren Datenteil #",
        "Fehler beim entpacken des Datenteil",
        [&](const QByteArray &der, QByteArray &gz) { return cr::entschluessele_mit_inhaltsschluessel(der, s.sessionkey, gz); },
        protokoll);
}

void entschluessele_datenpaket(const QByteArray &text, QByteArray &aus,
                               const std::optional<cr::SpeicherEintrag> &zertifikat, TransferProtokoll &protokoll)
{
    aus.clear();
    // Without an entry, or without its private key, nothing is attempted and aus stays empty.
    if (!zertifikat || !zertifikat->hatPrivatenSchluessel()) {
        zeilen(protokoll) << QStringLiteral("Fehler : Konnte Zertifikat nicht lesen!");
        return;
    }
    entschluessele_paket(
        text, aus, "Datenpaket", "Fehler beim Base64decodieren Datenpaket #",
        "Fehler beim decodieren Decryptor Datenpaket #", "Fehler beim entpacken des Datenpaket",
        [&](const QByteArray &der, QByteArray &gz) {
            return cr::entschluessele_mit_privatschluessel(der, zertifikat->zertifikat, zertifikat->schluessel, gz);
        },
        protokoll);
}

namespace {
// Depth-first in document order; stops when besuche returns false.
bool tiefensuche(const XmlElement &e, const std::function<bool(const XmlElement &)> &besuche)
{
    // e itself is not visited, only its descendants. A false from besuche or from any nested
    // search ends every level.
    for (const XmlElement &k : e.elemente()) {
        if (!besuche(k) || !tiefensuche(k, besuche))
            return false;
    }
    return true;
}
} // namespace

// The root is skipped, and each of its children is visited itself and then through its subtree.
// The loop stops after the first child whose walk has found both values. Inside one child the walk
// goes on, so a later TransferTicket, or a later DTStatus with a code attribute, overwrites an
// earlier one. Missing values stay empty and the result is still true.
bool lies_transferticket(const QString &datei, QString &ticket, QString &statuscode, QString &fehler)
{
    ticket.clear();
    statuscode.clear();
    XmlDokument doc;
    if (!doc.ladenDatei(datei)) {
        fehler = doc.fehler();
        return false;
    }
    bool hatTicket = false, hatStatus = false;
    for (const XmlElement &kind : doc.wurzel().elemente()) {
        auto besuche = [&](const XmlElement &e) {
            if (e.name() == QLatin1String("TransferTicket")) {
                ticket = lies_tagwert(e);
                hatTicket = true;
            } else if (e.name() == QLatin1String("DTStatus")) {
                QString c;
                if (e.attribut(QStringLiteral("code"), c)) {
                    statuscode = c;
                    hatStatus = true;
                }
            }
            return true;
        };
        besuche(kind);
        tiefensuche(kind, besuche);
        if (hatTicket && hatStatus)
            break;
    }
    return true;
}

// Stops at the first Testmerker in document order below the root. Without one, testmerker stays
// empty and true is still returned.
bool lies_dtstatus(const QString &datei, QString &testmerker, QString &fehler)
{
    testmerker.clear();
    XmlDokument doc;
    if (!doc.ladenDatei(datei)) {
        fehler = doc.fehler();
        return false;
    }
    tiefensuche(doc.wurzel(), [&](const XmlElement &e) {
        if (e.name() == QLatin1String("Testmerker")) {
            testmerker = lies_tagwert(e);
            return false;
        }
        return true;
    });
    return true;
}

// Visits the whole tree, so the last TransferTicket in document order wins. Load and root errors
// go to the protocol and leave ticket empty.
void lies_antwort_ticket(const QString &datei, QString &ticket, TransferProtokoll &protokoll)
{
    ticket.clear();
    XmlDokument doc;
    if (!doc.ladenDatei(datei)) {
        zeilen(protokoll) << doc.fehler();
        return;
    }
    const QString wurzel = doc.wurzel().lokalerName();
    if (wurzel != QLatin1String("Elster")) {
        zeilen(protokoll) << kStruktur << QStringLiteral("\"Elster\" erwartet, ") + wurzel + QStringLiteral(" gefunden.");
        return;
    }
    tiefensuche(doc.wurzel(), [&](const XmlElement &e) {
        if (e.name() == QLatin1String("TransferTicket"))
            ticket = lies_tagwert(e);
        return true;
    });
}

} // namespace elster
