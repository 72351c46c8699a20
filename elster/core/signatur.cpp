/*
 * Signs a transfer XML with the key from the signature file or from the certificate store. First
 * the signer's id and names are read from the settings file and a SigUser element is inserted into
 * the TransferHeader. Then an enveloped XML signature over the DatenTeil subtree is built in
 * SigUser/Sig with xmlsec, and the document is serialised. verschluessele_siguser then replaces
 * SigUser's content with encrypted Base64, and the root finally gets the default namespace. File
 * bytes and password live in datei_ and passwort_: pruefe_signaturdatei asks for and checks the
 * password before a transfer, and signiere_xml uses them and wipes both afterwards.
 */
#include "elster/core/signatur.h"

#include "elster/core/signatur_schluessel.h"
#include "platform/fs/path.h"
#include "platform/ini/inifile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

namespace elster {

namespace {

// Deleter for Doc, so the libxml document is freed on every return and when signiere throws.
struct DocFrei {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFrei>;

// A valid transform id list means xmlsec is already set up, so nothing is done twice. Any failing
// init step throws, and signiere_xml turns that into a protocol message.
void initialisiereXmlsec()
{
    // Another part of the process may have set xmlsec up already.
    if (xmlSecPtrListIsValid(xmlSecTransformIdsGet()))
        return;
    xmlInitParser();
    if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
        throw std::runtime_error("xmlsec nicht verfügbar");
}

// The last error is reset so a reported message belongs to this parse. NONET forbids network
// loads; NOERROR and NOWARNING keep libxml from printing. On failure the Doc is null and `fehler`,
// if given, gets libxml's message or a fallback text.
Doc lies(const QByteArray &bytes, QString *fehler = nullptr)
{
    xmlResetLastError();
    Doc doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc && fehler) {
        const xmlError *e = xmlGetLastError();
        *fehler = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("XML nicht lesbar");
    }
    return doc;
}

// Serialises the whole document, with its XML declaration, in `encoding`. libxml's buffer is freed
// once its bytes are copied.
QByteArray speichere(xmlDoc *doc, const char *encoding)
{
    xmlChar *buf = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &size, encoding);
    QByteArray r(reinterpret_cast<const char *>(buf), size);
    xmlFree(buf);
    return r;
}

// Serialises one node without an XML declaration. verschluessele_siguser joins SigUser's children
// this way into one text.
QByteArray speichereKnoten(xmlNode *n, const char *encoding)
{
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, encoding, XML_SAVE_NO_DECL);
    xmlSaveTree(ctx, n);
    xmlSaveClose(ctx);
    QByteArray r(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return r;
}

bool heisst(const xmlNode *n, const char *name)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name);
}

// Looks only at direct children and returns the first element with that name. A null parent yields
// null.
xmlNode *kind(xmlNode *eltern, const char *name)
{
    for (xmlNode *n = eltern ? eltern->children : nullptr; n; n = n->next)
        if (heisst(n, name))
            return n;
    return nullptr;
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// Frees the xmlsec signing context and its key.
struct SignierKontext {
    // Creation can fail and leave ctx null; signiere checks this before use, and the destructor
    // skips a null context.
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ~SignierKontext()
    {
        if (ctx)
            xmlSecDSigCtxDestroy(ctx);
    }
};

} // namespace

// Both paths are plain concatenations, so `konf1` needs its trailing slash: "C:/sys/" gives
// "C:/sys/elsterlink/elsterlink.ini".
Signatur::Signatur(const QString &konf1, TransferProtokoll &protokoll)
    : signaturdatei(konf1 + QStringLiteral("elsterlink/sig_zorvi_elster.pfx")),
      einstellungsdatei(konf1 + QStringLiteral("elsterlink/elsterlink.ini")),
      konf1_(konf1),
      protokoll_(protokoll)
{
}

// The contents are overwritten with zeros before the buffers are cleared.
void Signatur::loesche()
{
    datei_.fill('\0');
    datei_.clear();
    passwort_.fill(QLatin1Char('\0'));
    passwort_.clear();
}

// A missing SigUser_id defaults to "1"; missing first name or name come back empty. resolve finds
// the settings file whatever the case of its name.
SignaturNutzer Signatur::leseNutzer() const
{
    platform::ini::IniFile ini(platform::fs::resolve(einstellungsdatei));
    ini.load();
    SignaturNutzer n;
    n.id = ini.readString(QStringLiteral("signatur"), QStringLiteral("SigUser_id"), QStringLiteral("1"));
    n.vorname = ini.readString(QStringLiteral("signatur"), QStringLiteral("SigUser_Vorname"));
    n.name = ini.readString(QStringLiteral("signatur"), QStringLiteral("SigUser_Name"));
    return n;
}

// Both checks always run, so both messages can appear. The result is true only when the id and the
// name are non-blank.
bool Signatur::lies_signaturnutzer()
{
    nutzer_ = leseNutzer();
    bool ok = true;
    if (nutzer_.id.trimmed().isEmpty()) {
        protokoll_.meldung(QStringLiteral("Zur Signatur muß eine USER-ID eingetragen werden."));
        ok = false;
    }
    if (nutzer_.name.trimmed().isEmpty()) {
        protokoll_.meldung(QStringLiteral("Zur Signatur muß ein USER-Name eingetragen werden."));
        protokoll_.zeile(QStringLiteral("Geben Sie diesen im Elster Programm unter Parameter ein."));
        ok = false;
    }
    return ok;
}

// On cancel, passwort_ keeps its old value. Otherwise the old password is zeroed, replaced by at
// most the first 30 characters of the input, and the local copy is zeroed.
bool Signatur::frage_signaturpasswort(SignaturPasswortDialog &dialog)
{
    // The field starts empty: a password is never offered from memory.
    QString eingabe;
    if (!dialog.frage(eingabe))
        return false;
    passwort_.fill(QLatin1Char('\0'));
    passwort_ = eingabe.left(30);
    eingabe.fill(QLatin1Char('\0'));
    return true;
}

// Reads the whole file into datei_. A missing or unopenable file gives a protocol message and
// false.
bool Signatur::lies_signaturdatei()
{
    QFile f(signaturdatei);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        protokoll_.meldung(QStringLiteral("Signaturdatei ") + signaturdatei + QStringLiteral(" nicht gefunden"));
        return false;
    }
    datei_ = f.readAll();
    return true;
}

// This is only a check: the loaded material is dropped at the end and its destructor wipes the
// key. Only PKCS#12 is tried here, and a failing code is shown in hex, for example 7955 as "#1F13"
// followed by its text.
bool Signatur::lade_signaturdatei()
{
    QByteArray pw = passwort_.toUtf8();
    SignaturMaterial m;
    const int code = ladePkcs12(datei_, pw, m);
    pw.fill('\0');
    if (code != 0) {
        protokoll_.meldung(QStringLiteral("Fehler beim lese Signaturdatei #")
                           + QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper()
                           + QLatin1Char('\n') + signaturfehlertext(code));
        return false;
    }
    return true;
}

// Old location: when the file is missing under elsterlink/ but present directly in the system
// folder, the folder is created and the file moved.
bool Signatur::pruefe_signaturdatei(SignaturPasswortDialog &dialog)
{
    // An older installation kept the file in the system folder itself.
    const QString alt = konf1_ + QStringLiteral("sig_zorvi_elster.pfx");
    if (!QFileInfo::exists(signaturdatei) && QFileInfo::exists(alt)) {
        QDir().mkpath(QFileInfo(signaturdatei).absolutePath());
        QFile::rename(alt, signaturdatei);
    }
    if (!QFileInfo::exists(signaturdatei)) {
        const QString zeile = QStringLiteral("Signaturdatei ") + signaturdatei + QStringLiteral(" nicht vorhanden!");
        protokoll_.zeile(zeile);
        protokoll_.zeige_fehler(zeile + QLatin1Char('\n')
                                + QStringLiteral("Deaktivieren Sie in den Parametern \"Signatur\", oder kopieren Sie die")
                                + QLatin1Char('\n') + QStringLiteral("Signaturdatei nach ") + konf1_
                                + QStringLiteral("elsterlink"));
        return false;
    }
    // The name is checked before the password is asked, so the dialog appears only when a
    // signature could be made.
    nutzer_ = leseNutzer();
    if (nutzer_.name.trimmed().isEmpty()) {
        const QString z1 = QStringLiteral("Signaturname nicht angegeben!");
        const QString z2 = QStringLiteral("Geben Sie erst den Sig-Name in den Parametern ein!");
        protokoll_.zeile(z1);
        protokoll_.zeile(z2);
        protokoll_.zeige_fehler(z1 + QLatin1Char('\n') + z2);
        return false;
    }
    if (!frage_signaturpasswort(dialog))
        return false;
    // The file bytes are always dropped after the check. The password is kept only on success, for
    // the next signiere_xml; on failure loesche clears it too.
    const bool ok = lies_signaturdatei() && lade_signaturdatei();
    datei_.fill('\0');
    datei_.clear();
    if (!ok)
        loesche();
    return ok;
}

// Exceptions thrown by signiere become a protocol message. loesche runs on every path, so a
// further signature needs the dialog again.
bool Signatur::signiere_xml(QByteArray &xml_text)
{
    bool ok = false;
    try {
        ok = signiere(xml_text);
    } catch (const std::exception &e) {
        protokoll_.meldung(QStringLiteral("Speichern der signierten Daten fehlerhaft. (")
                           + QString::fromUtf8(e.what()) + QLatin1Char(')'));
        ok = false;
    }
    // The file's bytes and the password are not kept past the signature.
    loesche();
    return ok;
}

bool Signatur::signiere(QByteArray &xml_text)
{
    // The settings file is "Elsterlink.ini"; found whatever the case of its name.
    if (!QFileInfo::exists(platform::fs::resolve(einstellungsdatei))) {
        protokoll_.meldung(QStringLiteral("Datei ") + einstellungsdatei + QStringLiteral(" nicht vorhanden !"));
        return false;
    }
    if (!lies_signaturnutzer())
        return false;
    // Without the store the file is read again, because pruefe_signaturdatei dropped its bytes
    // after the check.
    if (!SigSpeicher && !lies_signaturdatei())
        return false;

    initialisiereXmlsec();
    // The same encoding is used for every serialisation of this signature.
    const char *encoding = iso1 ? "ISO-8859-1" : "ISO-8859-15";

    QString fehler;
    Doc doc = lies(xml_text, &fehler);
    xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        protokoll_.meldung(QStringLiteral("Dokumentstruktur zum Signieren ist leer"));
        return false;
    }
    xmlNode *kopf = kind(root, "TransferHeader");
    if (!kopf) {
        protokoll_.meldung(QStringLiteral("Konnte Tag <TransferHeader> nicht finden"));
        return false;
    }
    // SigUser goes before Empfaenger when the header has one, otherwise before HerstellerID; with
    // neither, the text is left unchanged and false is returned.
    const char *anker = kind(kopf, "Empfaenger") ? "Empfaenger" : "HerstellerID";
    xmlNode *ankerKnoten = kind(kopf, anker);
    if (!ankerKnoten) {
        protokoll_.meldung(QStringLiteral("Konnte Tag <%1> nicht finden").arg(QLatin1String(anker)));
        return false;
    }

    // SigUser right before the anchor: UserInfo/User, then an empty Sig.
    xmlNode *sigUser = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "SigUser", nullptr);
    xmlAddPrevSibling(ankerKnoten, sigUser);
    xmlNode *userInfo = xmlNewChild(sigUser, nullptr, BAD_CAST "UserInfo", nullptr);
    xmlNode *user = xmlNewChild(userInfo, nullptr, BAD_CAST "User", nullptr);
    // The id is always an attribute and Name is always written; VorName only when non-blank.
    xmlNewProp(user, BAD_CAST "id", BAD_CAST utf8(nutzer_.id).constData());
    if (!nutzer_.vorname.trimmed().isEmpty())
        xmlNewTextChild(user, nullptr, BAD_CAST "VorName", BAD_CAST utf8(nutzer_.vorname).constData());
    xmlNewTextChild(user, nullptr, BAD_CAST "Name", BAD_CAST utf8(nutzer_.name).constData());
    xmlNode *sig = xmlNewChild(sigUser, nullptr, BAD_CAST "Sig", nullptr);
    protokoll_.zeile(QStringLiteral("<SigUser> in xml eingefügt."));
    // From here on every failure, returned or thrown, leaves `xml_text` empty.
    xml_text.clear();

    // The signed data is the data part alone, canonicalised.
    xmlNode *signatur = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId,
                                                  xmlSecTransformRsaSha1Id, BAD_CAST "Sign1");
    if (!signatur)
        throw std::runtime_error("Signaturvorlage nicht angelegt");
    xmlAddChild(sig, signatur);
    // The empty URI refers to the whole document, digested with SHA1. The XPath transform keeps
    // only nodes that are DatenTeil or lie inside it, so the header with SigUser is not part of
    // the digest.
    xmlNode *referenz = xmlSecTmplSignatureAddReference(signatur, xmlSecTransformSha1Id, nullptr, BAD_CAST "", nullptr);
    xmlNode *xpath = referenz ? xmlSecTmplReferenceAddTransform(referenz, xmlSecTransformXPathId) : nullptr;
    if (!xpath || xmlSecTmplTransformAddXPath(xpath, BAD_CAST "ancestor-or-self::DatenTeil", nullptr) < 0
        || !xmlSecTmplReferenceAddTransform(referenz, xmlSecTransformInclC14NId))
        throw std::runtime_error("Signaturreferenz nicht angelegt");
    protokoll_.zeile(QStringLiteral("Zuweisen der Signaturvariablen"));

    SignaturMaterial material;
    // With the store, an unset callback, no certificate or an empty key PEM ends the signature
    // with false. An empty certificate PEM is allowed and leads to KeyValue below.
    if (SigSpeicher) {
        const std::optional<SignaturSchluessel> s = zertifikatAusSpeicher ? zertifikatAusSpeicher() : std::nullopt;
        if (!s || s->schluesselPem.isEmpty()) {
            protokoll_.zeile(QStringLiteral("Fehler : Ermitteln des Zertifikates misslungen."));
            return false;
        }
        material.schluesselPem = s->schluesselPem;
        material.zertifikatPem = s->zertifikatPem;
    } else {
        protokoll_.zeile(QStringLiteral("Prüfen der Signaturdatei"));
        // ladeSignaturSchluessel tries a PEM key first, then PKCS#12; the copy of the password is
        // zeroed right after.
        QByteArray pw = passwort_.toUtf8();
        const bool geladen = ladeSignaturSchluessel(datei_, pw, material);
        pw.fill('\0');
        protokoll_.zeile(QStringLiteral("Freigeben Signaturdatei"));
        if (!geladen)
            throw std::runtime_error("Key not loaded.");
    }

    SignierKontext k;
    if (!k.ctx)
        throw std::runtime_error("Signaturkontext nicht angelegt");
    // The unencrypted PEM key is loaded into the context and freed with it when SignierKontext
    // goes out of scope.
    k.ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte *>(material.schluesselPem.constData()),
        static_cast<xmlSecSize>(material.schluesselPem.size()), xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    if (!k.ctx->signKey)
        throw std::runtime_error("Key not loaded.");
    xmlNode *keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signatur, nullptr);
    // With a certificate, it is attached to the key and written as X509Data/X509Certificate.
    // Without one, KeyInfo carries the public key as KeyValue.
    if (!material.zertifikatPem.isEmpty()) {
        if (xmlSecCryptoAppKeyCertLoadMemory(
                k.ctx->signKey, reinterpret_cast<const xmlSecByte *>(material.zertifikatPem.constData()),
                static_cast<xmlSecSize>(material.zertifikatPem.size()), xmlSecKeyDataFormatPem) < 0)
            throw std::runtime_error("Zertifikat nicht geladen");
        xmlNode *x509 = xmlSecTmplKeyInfoAddX509Data(keyInfo);
        if (!x509 || !xmlSecTmplX509DataAddCertificate(x509))
            throw std::runtime_error("X509Data nicht angelegt");
    } else if (!xmlSecTmplKeyInfoAddKeyValue(keyInfo)) {
        throw std::runtime_error("KeyValue nicht angelegt");
    }
    // Computes the digest of DatenTeil and the signature value into the template inside Sig.
    if (xmlSecDSigCtxSign(k.ctx, signatur) < 0)
        throw std::runtime_error("Signatur nicht berechnet");
    protokoll_.zeile(QStringLiteral("XML wurde digital signiert"));
    protokoll_.zeile(QStringLiteral("Speichern der Signatur im XML"));

    // The signed tree is serialised and freed; verschluessele_siguser works on the text and parses
    // it anew.
    QByteArray stream = speichere(doc.get(), encoding);
    doc.reset();
    if (!verschluessele_siguser(stream)) {
        protokoll_.zeile(QStringLiteral("Konnte Tag SigUser nicht verschlüsseln"));
        return false;
    }

    // Only now the root gets its namespace: the signature was made without it.
    Doc fertig = lies(stream, &fehler);
    if (!fertig)
        throw std::runtime_error(fehler.toStdString());
    xmlNode *wurzel = xmlDocGetRootElement(fertig.get());
    // A null prefix makes the namespace the default one declared on the root; only the root
    // element is put into it.
    xmlNs *ns = xmlNewNs(wurzel, BAD_CAST utf8(elsterNamespace).constData(), nullptr);
    xmlSetNs(wurzel, ns);
    xml_text = speichere(fertig.get(), encoding);
    // Carriage returns that the serialiser wrote as character references before a line feed are
    // dropped: "a&#xD;\nb" becomes "a\nb".
    xml_text.replace("&#xD;\n", "\n");
    protokoll_.zeile(QStringLiteral("XMl digital signiert und gespeichert"));
    return true;
}

// Parses the stream, finds TransferHeader/SigUser, encrypts the serialised children (UserInfo and
// Sig) through verschluessele_tag, and writes the Base64 result back as SigUser's only content.
bool Signatur::verschluessele_siguser(QByteArray &stream)
{
    const char *encoding = iso1 ? "ISO-8859-1" : "ISO-8859-15";
    protokoll_.zeile(QStringLiteral("Hole Tag SigUser zum verschlüsseln"));
    QString fehler;
    Doc doc = lies(stream, &fehler);
    if (!doc) {
        protokoll_.zeile(QStringLiteral("Fehler beim öffnen zum signieren.") + QLatin1Char('\n') + fehler);
        return false;
    }
    xmlNode *root = xmlDocGetRootElement(doc.get());
    xmlNode *kopf = kind(root, "TransferHeader");
    if (!kopf) {
        protokoll_.zeile(QStringLiteral("Fehler beim Suchen nach TransferHeader"));
        return false;
    }
    xmlNode *sigUser = kind(kopf, "SigUser");
    if (!sigUser) {
        protokoll_.zeile(QStringLiteral("Fehler beim Suchen nach SigUser"));
        return false;
    }
    QByteArray innen;
    for (xmlNode *n = sigUser->children; n; n = n->next)
        innen += speichereKnoten(n, encoding);

    QByteArray base64;
    // An unset callback counts as failure, and so does a false result; then the stream stays
    // unchanged.
    if (!verschluessele_tag || !verschluessele_tag(innen, QStringLiteral("SigUser"), base64))
        return false;

    protokoll_.zeile(QStringLiteral("Schreibe verschlüsselten Tag SigUser"));
    // All children are unlinked and freed before the Base64 text is added as SigUser's content.
    while (xmlNode *n = sigUser->children) {
        xmlUnlinkNode(n);
        xmlFreeNode(n);
    }
    xmlNodeAddContentLen(sigUser, BAD_CAST base64.constData(), int(base64.size()));
    stream = speichere(doc.get(), encoding);
    if (stream.isEmpty()) {
        protokoll_.zeile(QStringLiteral("Fehler beim schreiben der Signatur."));
        return false;
    }
    protokoll_.zeile(QStringLiteral("Tag SigUser erzeugt und verschlüsselt"));
    return true;
}

} // namespace elster
