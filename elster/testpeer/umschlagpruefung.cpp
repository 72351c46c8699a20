/*
 * Checks posted ELSTER envelopes with the tax office's private key and builds encrypted answer
 * elements in the same format. pruefeUmschlag parses the XML with libxml2 and compares element
 * order, header values and DatenGroesse with fixed expectations. It then hands each encrypted
 * element's text to oeffneElement, which unwraps Base64 lines, PKCS#7 EnvelopedData, the
 * RSA-wrapped 3DES key and gzip in turn. verschluesseleAntwortElement runs that path in reverse
 * with a content key the caller supplies, so an answer can reuse the key found in a request.
 * Findings are collected as strings, not thrown.
 */
#include "elster/testpeer/umschlagpruefung.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <zlib.h>

#include <memory>

namespace elster::testpeer {

namespace {

// template <auto F> lets one deleter type wrap any free function, with the pointer type deduced at
// the call.
template <auto F> struct Freigabe {
    template <class T> void operator()(T *p) const { F(p); }
};
using Pkcs7 = std::unique_ptr<PKCS7, Freigabe<PKCS7_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Freigabe<EVP_PKEY_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Freigabe<EVP_PKEY_CTX_free>>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Freigabe<EVP_CIPHER_CTX_free>>;
using X509p = std::unique_ptr<X509, Freigabe<X509_free>>;
using Doc = std::unique_ptr<xmlDoc, Freigabe<xmlFreeDoc>>;

// A null ASN.1 string yields an empty array, so optional fields that are missing read as empty.
QByteArray bytes(const ASN1_STRING *s)
{
    return s ? QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s))
             : QByteArray();
}

// Splits Base64 into 64-character lines with a newline after each full line only. Input of 128
// characters ends with a newline, while 130 characters end with a 2-character line and no newline.
QByteArray zeilen64(const QByteArray &b64)
{
    QByteArray r;
    for (qsizetype i = 0; i < b64.size(); i += 64) {
        const QByteArray teil = b64.mid(i, 64);
        r += teil;
        if (teil.size() == 64)
            r += '\n';
    }
    return r;
}

// gzip member without file name or comment, inflated with zlib.
bool gunzip(const QByteArray &gz, QByteArray &aus, QString &fehler)
{
    // Needs at least the 10-byte gzip header and the 8-byte trailer, the magic bytes and
    // compression method 8 (deflate).
    if (gz.size() < 18 || uchar(gz[0]) != 0x1f || uchar(gz[1]) != 0x8b || gz[2] != 8) {
        fehler = QStringLiteral("kein gzip");
        return false;
    }
    // FLG bits 0x08 and 0x10 mark a stored file name and a comment.
    if (uchar(gz[3]) & (0x08 | 0x10)) {
        fehler = QStringLiteral("gzip mit Dateiname oder Kommentar");
        return false;
    }
    z_stream z{};
    // 16 + MAX_WBITS makes zlib expect and verify a gzip wrapper instead of raw zlib.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        fehler = QStringLiteral("zlib");
        return false;
    }
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.constData()));
    z.avail_in = uInt(gz.size());
    char puffer[16384];
    int rc = Z_OK;
    // Inflates in 16 KiB chunks and appends each chunk. The loop ends at stream end or at any
    // other return code.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(puffer);
        z.avail_out = sizeof puffer;
        rc = inflate(&z, Z_NO_FLUSH);
        aus.append(puffer, qsizetype(sizeof puffer - z.avail_out));
    }
    // Success needs the end of the stream with no input left over, so bytes after the first member
    // count as damage.
    const bool ok = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!ok)
        fehler = QStringLiteral("gzip defekt");
    return ok;
}

QByteArray gzip(const QByteArray &klar)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus 32 bytes of room lets a single Z_FINISH call write the whole member. No
    // name or comment is set, so gunzip accepts the result.
    QByteArray aus(qsizetype(deflateBound(&z, uLong(klar.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(klar.constData()));
    z.avail_in = uInt(klar.size());
    z.next_out = reinterpret_cast<Bytef *>(aus.data());
    z.avail_out = uInt(aus.size());
    deflate(&z, Z_FINISH);
    aus.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return aus;
}

// Matches on the local name only and ignores namespaces.
bool heisst(const xmlNode *n, const char *name)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name);
}

// Lists the element children in document order and skips text and comments, so whitespace between
// elements does not disturb the order checks.
QStringList kindnamen(const xmlNode *n)
{
    QStringList r;
    for (const xmlNode *k = n ? n->children : nullptr; k; k = k->next)
        if (k->type == XML_ELEMENT_NODE)
            r << QString::fromUtf8(reinterpret_cast<const char *>(k->name));
    return r;
}

// Returns the first child element with that name, or null. It also returns null for a null parent,
// so lookups can chain without checks.
xmlNode *kind(xmlNode *eltern, const char *name)
{
    for (xmlNode *n = eltern ? eltern->children : nullptr; n; n = n->next)
        if (heisst(n, name))
            return n;
    return nullptr;
}

// Returns all the text content of the node and its descendants, or empty for a null node.
QByteArray text(xmlNode *n)
{
    if (!n)
        return {};
    xmlChar *t = xmlNodeGetContent(n);
    QByteArray r(reinterpret_cast<const char *>(t));
    xmlFree(t);
    return r;
}

// Returns empty both when the attribute is absent and when its value is empty.
QString attr(xmlNode *n, const char *name)
{
    xmlChar *v = xmlGetProp(n, BAD_CAST name);
    if (!v)
        return {};
    QString r = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return r;
}

// The header values the filing jobs and the data fetch may send.
struct Art {
    const char *verfahren, *datenart;
    // Whether an unsigned envelope of this kind must carry a schemaLocation attribute on its root.
    bool mitSchema;
    QStringList vorgaenge;
};
// Searches a fixed table in order. A pair that is not listed, such as ElsterLohn with UStVA,
// returns null and is reported as an unknown kind.
const Art *artFuer(const QByteArray &verfahren, const QByteArray &datenart)
{
    // The static tables are built once, on the first call, so the returned pointers stay valid.
    static const QStringList anmeldung{QStringLiteral("send-Auth"), QStringLiteral("send-NoSig")};
    static const Art arten[] = {
        {"ElsterAnmeldung", "LStA", false, anmeldung},
        {"ElsterAnmeldung", "UStVA", false, anmeldung},
        {"ElsterLohn", "LStB", true,
         {QStringLiteral("send-Auth-Offline"), QStringLiteral("send-NoSig-Offline"), QStringLiteral("send-NoSig")}},
        {"ElsterLohn2", "DUeAnmelden", true, anmeldung},
        {"ElsterLohn2", "DUeAbmelden", true, anmeldung},
        {"ElsterDatenabholung", "ElsterLohn2Daten", true, {QStringLiteral("send-Auth")}},
    };
    for (const Art &a : arten)
        if (verfahren == a.verfahren && datenart == a.datenart)
            return &a;
    return nullptr;
}

} // namespace

// fehler is only written on failure and never cleared, so the caller should pass it in empty and
// test it afterwards. On failure, the returned Element may still hold fields set before the
// failing step, such as the IV.
Element oeffneElement(const QByteArray &base64, const QByteArray &finanzamtKeyPem, QString &fehler)
{
    Element e;
    QByteArray b64 = base64;
    // Removing the newlines and wrapping again must reproduce the input exactly. CR, other
    // whitespace, a trailing newline after a short line, or lines of another length all fail.
    b64.replace('\n', QByteArray());
    if (zeilen64(b64) != base64) {
        fehler = QStringLiteral("Base64 nicht in Zeilen zu 64 Zeichen");
        return e;
    }
    // AbortOnBase64DecodingErrors turns any non-Base64 character into a failure instead of
    // skipping it.
    const auto dek = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!dek) {
        fehler = QStringLiteral("kein Base64");
        return e;
    }
    const QByteArray der = *dek;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    Pkcs7 p7(d2i_PKCS7(nullptr, &p, long(der.size())));
    if (!p7 || !PKCS7_type_is_enveloped(p7.get())) {
        fehler = QStringLiteral("kein PKCS#7 EnvelopedData");
        return e;
    }
    PKCS7_ENVELOPE *env = p7->d.enveloped;
    // Only version 0 with exactly one recipient passes, and the key is unwrapped from recipient 0.
    if (ASN1_INTEGER_get(env->version) != 0 || sk_PKCS7_RECIP_INFO_num(env->recipientinfo) != 1) {
        fehler = QStringLiteral("nicht Version 0 mit einem Empfänger");
        return e;
    }
    X509_ALGOR *alg = env->enc_data->algorithm;
    // The content must be DES-EDE3-CBC, with the IV stored as an OCTET STRING parameter.
    if (OBJ_obj2nid(alg->algorithm) != NID_des_ede3_cbc || !alg->parameter
        || alg->parameter->type != V_ASN1_OCTET_STRING) {
        fehler = QStringLiteral("Inhalt nicht DES-EDE3-CBC");
        return e;
    }
    e.iv = bytes(alg->parameter->value.octet_string);

    BIO *bio = BIO_new_mem_buf(finanzamtKeyPem.constData(), int(finanzamtKeyPem.size()));
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    PKCS7_RECIP_INFO *ri = sk_PKCS7_RECIP_INFO_value(env->recipientinfo, 0);
    const QByteArray eingepackt = bytes(ri->enc_key);
    // A PEM that does not parse leaves key null, which is reported as the same unwrap failure.
    PkeyCtx ctx(key ? EVP_PKEY_CTX_new(key.get(), nullptr) : nullptr);
    size_t n = 0;
    // The first call, with a null output, only asks for the buffer size. The second call decrypts
    // into that buffer and sets n to the real length.
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_decrypt(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(eingepackt.constData()),
                            size_t(eingepackt.size())) <= 0) {
        fehler = QStringLiteral("Schlüssel nicht mit dem Finanzamtsschlüssel zu öffnen");
        return e;
    }
    QByteArray inhaltsschluessel(qsizetype(n), '\0');
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(inhaltsschluessel.data()), &n,
                         reinterpret_cast<const unsigned char *>(eingepackt.constData()), size_t(eingepackt.size()))
        <= 0) {
        fehler = QStringLiteral("Schlüssel nicht mit dem Finanzamtsschlüssel zu öffnen");
        return e;
    }
    inhaltsschluessel.resize(qsizetype(n));
    // DES-EDE3 needs a 24-byte key and an 8-byte IV. An unwrap that yields bytes of another length
    // stops here.
    if (inhaltsschluessel.size() != 24 || e.iv.size() != 8) {
        fehler = QStringLiteral("Inhaltsschlüssel nicht 24 Bytes");
        return e;
    }
    e.inhaltsschluessel = inhaltsschluessel;

    const QByteArray chiffre = bytes(env->enc_data->enc_data);
    CipherCtx c(EVP_CIPHER_CTX_new());
    // CBC decryption never outputs more than its input, and 16 spare bytes leave room for the
    // final call.
    QByteArray gz(chiffre.size() + 16, '\0');
    int l1 = 0, l2 = 0;
    if (EVP_DecryptInit_ex(c.get(), EVP_des_ede3_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(inhaltsschluessel.constData()),
                           reinterpret_cast<const unsigned char *>(e.iv.constData())) != 1
        || EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char *>(gz.data()), &l1,
                             reinterpret_cast<const unsigned char *>(chiffre.constData()), int(chiffre.size())) != 1
        || EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char *>(gz.data()) + l1, &l2) != 1) {
        fehler = QStringLiteral("Inhalt nicht zu entschlüsseln");
        return e;
    }
    // l1 and l2 together give the plaintext length after the padding of the last block is removed.
    gz.resize(l1 + l2);
    // A gzip failure only sets fehler, and e is still returned with its key, IV and any partial
    // text.
    gunzip(gz, e.klartext, fehler);
    return e;
}

Umschlagbefund pruefeUmschlag(const QByteArray &envelope, const QByteArray &finanzamtKeyPem)
{
    // Collects every finding instead of stopping at the first, except where later checks need the
    // root or the TransferHeader.
    Umschlagbefund b;
    auto fehler = [&b](const QString &t) { b.fehler << t; };

    // Compared on the raw bytes, so the declaration must come first with exactly this spelling and
    // double quotes.
    if (!envelope.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>")
        && !envelope.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"))
        fehler(QStringLiteral("Deklaration falsch"));
    // NONET keeps the parser off the network, and NOERROR and NOWARNING silence libxml2's own
    // messages.
    Doc doc(xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!heisst(root, "Elster")) {
        fehler(QStringLiteral("Wurzel ist nicht Elster"));
        return b;
    }
    // Only the root's namespace URI is compared. Without a namespace, ns is empty and nothing
    // follows the colon in the finding.
    const QString ns = root->ns && root->ns->href ? QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href))
                                                  : QString();
    if (ns != QLatin1String("http://www.elster.de/2002/XMLSchema"))
        fehler(QStringLiteral("Namensraum der Wurzel: ") + ns);
    // The root must hold exactly TransferHeader and then DatenTeil, in that order, and nothing
    // else.
    if (kindnamen(root) != QStringList{QStringLiteral("TransferHeader"), QStringLiteral("DatenTeil")})
        fehler(QStringLiteral("Wurzel enthält: ") + kindnamen(root).join(u','));
    xmlNode *kopf = kind(root, "TransferHeader");
    if (!kopf)
        return b;
    // The attribute must be version="8". An absent attribute reads as empty and fails.
    if (attr(kopf, "version") != QLatin1String("8"))
        fehler(QStringLiteral("TransferHeader version nicht 8"));

    const QByteArray verfahren = text(kind(kopf, "Verfahren"));
    const QByteArray datenart = text(kind(kopf, "DatenArt"));
    const QByteArray vorgang = text(kind(kopf, "Vorgang"));
    const QByteArray testmerker = text(kind(kopf, "Testmerker"));
    b.signiert = kind(kopf, "SigUser") != nullptr;
    const bool empfaenger = kind(kopf, "Empfaenger") != nullptr;

    // Sets the expected header order, with SigUser and Empfaenger only when present. A signed
    // header without Empfaenger must read Verfahren, DatenArt, Vorgang, Testmerker, SigUser,
    // HerstellerID, DatenLieferant, Datei.
    QStringList erwartet{QStringLiteral("Verfahren"), QStringLiteral("DatenArt"), QStringLiteral("Vorgang"),
                         QStringLiteral("Testmerker")};
    if (b.signiert)
        erwartet << QStringLiteral("SigUser");
    if (empfaenger)
        erwartet << QStringLiteral("Empfaenger");
    erwartet << QStringLiteral("HerstellerID") << QStringLiteral("DatenLieferant") << QStringLiteral("Datei");
    if (kindnamen(kopf) != erwartet)
        fehler(QStringLiteral("TransferHeader enthält: ") + kindnamen(kopf).join(u','));

    const Art *art = artFuer(verfahren, datenart);
    if (!art) {
        fehler(QStringLiteral("unbekannte Art ") + QString::fromUtf8(verfahren + '/' + datenart));
    } else {
        if (!art->vorgaenge.contains(QString::fromUtf8(vorgang)))
            fehler(QStringLiteral("Vorgang ") + QString::fromUtf8(vorgang));
        // A Vorgang that starts with send-Auth must come with SigUser, and any other Vorgang must
        // come without it, so send-Auth-Offline counts as signed.
        if (vorgang.startsWith("send-Auth") != b.signiert)
            fehler(QStringLiteral("Vorgang passt nicht zur Signatur"));
        // A signed envelope's root gets only the default namespace.
        const bool schema = !attr(root, "schemaLocation").isEmpty();
        // Only unsigned envelopes are compared against mitSchema.
        if (!b.signiert && schema != art->mitSchema)
            fehler(QStringLiteral("Schema-Angabe passt nicht zur Art"));
        if (empfaenger && qstrcmp(art->verfahren, "ElsterDatenabholung") != 0)
            fehler(QStringLiteral("Empfaenger außerhalb der Datenabholung"));
    }
    // Checked even for unknown kinds: the attribute id must be L, with a single Ziel child whose
    // text is CS.
    if (empfaenger) {
        xmlNode *e = kind(kopf, "Empfaenger");
        if (attr(e, "id") != QLatin1String("L") || kindnamen(e) != QStringList{QStringLiteral("Ziel")}
            || text(kind(e, "Ziel")) != "CS")
            fehler(QStringLiteral("Empfaenger falsch"));
    }
    // A single character must be 0, and any other value must have exactly nine characters. All
    // characters must be digits, so 000000000 passes while 1, empty or 12345678A fail.
    bool testmerkerOk = testmerker.size() == 1 ? testmerker == "0" : testmerker.size() == 9;
    for (char ch : testmerker)
        testmerkerOk = testmerkerOk && ch >= '0' && ch <= '9';
    if (!testmerkerOk)
        fehler(QStringLiteral("Testmerker ") + QString::fromUtf8(testmerker));
    const QByteArray hersteller = text(kind(kopf, "HerstellerID"));
    // Only the length in bytes is checked: 12345 passes and 1234 fails.
    if (hersteller.size() != 5)
        fehler(QStringLiteral("HerstellerID nicht fünfstellig"));

    xmlNode *datei = kind(kopf, "Datei");
    if (kindnamen(datei) != QStringList{QStringLiteral("Verschluesselung"), QStringLiteral("Kompression"),
                                        QStringLiteral("DatenGroesse"), QStringLiteral("TransportSchluessel")})
        fehler(QStringLiteral("Datei enthält: ") + kindnamen(datei).join(u','));
    if (text(kind(datei, "Verschluesselung")) != "PKCS#7v1.5")
        fehler(QStringLiteral("Verschluesselung nicht PKCS#7v1.5"));
    if (text(kind(datei, "Kompression")) != "GZIP")
        fehler(QStringLiteral("Kompression nicht GZIP"));

    // DatenGroesse counts the data part as it stands in the posted bytes.
    const qsizetype von = envelope.indexOf("<DatenTeil>");
    // Counts from the first <DatenTeil> to the end of the last </DatenTeil>, both tags included.
    // With von at 100 and bis at 500, the expected value is 500 + 12 - 100 = 412.
    const qsizetype bis = envelope.lastIndexOf("</DatenTeil>");
    const QByteArray groesse = text(kind(datei, "DatenGroesse"));
    if (von < 0 || bis < von)
        fehler(QStringLiteral("DatenTeil nicht als <DatenTeil>...</DatenTeil>"));
    else if (groesse != QByteArray::number(bis + qsizetype(qstrlen("</DatenTeil>")) - von))
        fehler(QStringLiteral("DatenGroesse ") + QString::fromLatin1(groesse) + QStringLiteral(" statt ")
               + QString::number(bis + 12 - von));

    // Missing elements are skipped in the loop, since the child-list checks above already report
    // them.
    QList<QPair<QString, xmlNode *>> verschluesselt{
        {QStringLiteral("DatenLieferant"), kind(kopf, "DatenLieferant")},
        {QStringLiteral("TransportSchluessel"), kind(datei, "TransportSchluessel")},
        {QStringLiteral("DatenTeil"), kind(root, "DatenTeil")}};
    if (b.signiert)
        verschluesselt.append({QStringLiteral("SigUser"), kind(kopf, "SigUser")});
    for (const auto &[name, knoten] : verschluesselt) {
        if (!knoten)
            continue;
        // An element may hold at most one text node. An empty element reaches oeffneElement and
        // fails there as kein PKCS#7 EnvelopedData.
        if (knoten->children && (knoten->children->next || knoten->children->type != XML_TEXT_NODE)) {
            fehler(name + QStringLiteral(" enthält Elemente statt Chiffretext"));
            continue;
        }
        QString f;
        const Element e = oeffneElement(text(knoten), finanzamtKeyPem, f);
        if (!f.isEmpty()) {
            fehler(name + QStringLiteral(": ") + f);
            continue;
        }
        b.elemente.insert(name, e);
        // The first element that opens sets the transfer's content key, and every later element
        // must carry the same key.
        if (b.inhaltsschluessel.isEmpty())
            b.inhaltsschluessel = e.inhaltsschluessel;
        else if (b.inhaltsschluessel != e.inhaltsschluessel)
            fehler(name + QStringLiteral(": anderer Inhaltsschlüssel"));
    }
    // ok is true only when no finding was recorded.
    b.ok = b.fehler.isEmpty();
    return b;
}

QByteArray verschluesseleAntwortElement(const QByteArray &klartext, const QByteArray &inhaltsschluessel,
                                        const QByteArray &empfaengerCertDer)
{
    // Reverses oeffneElement: gzip, then 3DES-CBC under the caller's key with a fresh random
    // 8-byte IV, then PKCS#7 and Base64 lines.
    const QByteArray gz = gzip(klartext);
    QByteArray iv(8, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), 8);
    CipherCtx c(EVP_CIPHER_CTX_new());
    // Padding adds at most one 8-byte block, so 16 spare bytes are enough.
    QByteArray chiffre(gz.size() + 16, '\0');
    int l1 = 0, l2 = 0;
    EVP_EncryptInit_ex(c.get(), EVP_des_ede3_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(inhaltsschluessel.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_EncryptUpdate(c.get(), reinterpret_cast<unsigned char *>(chiffre.data()), &l1,
                      reinterpret_cast<const unsigned char *>(gz.constData()), int(gz.size()));
    EVP_EncryptFinal_ex(c.get(), reinterpret_cast<unsigned char *>(chiffre.data()) + l1, &l2);
    chiffre.resize(l1 + l2);

    const unsigned char *p = reinterpret_cast<const unsigned char *>(empfaengerCertDer.constData());
    X509p cert(d2i_X509(nullptr, &p, long(empfaengerCertDer.size())));
    // An unparsable recipient certificate yields an empty result, as do the later failures that
    // are checked below.
    if (!cert)
        return {};
    // Built field by field: OpenSSL's own encryptor always draws its own key.
    Pkcs7 p7(PKCS7_new());
    // Setting the type gives the enveloped structure that the following lines fill in.
    PKCS7_set_type(p7.get(), NID_pkcs7_enveloped);
    PKCS7_ENC_CONTENT *ec = p7->d.enveloped->enc_data;
    ASN1_OCTET_STRING *ivOs = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(ivOs, reinterpret_cast<const unsigned char *>(iv.constData()), int(iv.size()));
    // X509_ALGOR_set0 takes ownership of ivOs, so it is not freed here.
    X509_ALGOR_set0(ec->algorithm, OBJ_nid2obj(NID_des_ede3_cbc), V_ASN1_OCTET_STRING, ivOs);
    if (!ec->enc_data)
        ec->enc_data = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(ec->enc_data, reinterpret_cast<const unsigned char *>(chiffre.constData()),
                          int(chiffre.size()));
    // The recipient info comes from the certificate, and its enc_key is filled below with the
    // wrapped content key.
    PKCS7_RECIP_INFO *ri = PKCS7_add_recipient(p7.get(), cert.get());
    if (!ri)
        return {};
    PkeyCtx ctx(EVP_PKEY_CTX_new(X509_get0_pubkey(cert.get()), nullptr));
    size_t n = 0;
    EVP_PKEY_encrypt_init(ctx.get());
    // PKCS#1 v1.5 padding, the same padding that oeffneElement uses to unwrap.
    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    const auto *k = reinterpret_cast<const unsigned char *>(inhaltsschluessel.constData());
    EVP_PKEY_encrypt(ctx.get(), nullptr, &n, k, size_t(inhaltsschluessel.size()));
    QByteArray eingepackt(qsizetype(n), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(eingepackt.data()), &n, k,
                         size_t(inhaltsschluessel.size()))
        <= 0)
        return {};
    eingepackt.resize(qsizetype(n));
    ASN1_STRING_set(ri->enc_key, eingepackt.constData(), int(eingepackt.size()));
    unsigned char *out = nullptr;
    const int len = i2d_PKCS7(p7.get(), &out);
    if (len <= 0)
        return {};
    const QByteArray der(reinterpret_cast<const char *>(out), len);
    OPENSSL_free(out);
    // Wrapped in 64-character lines so that the line check in oeffneElement accepts the result.
    return zeilen64(der.toBase64());
}

} // namespace elster::testpeer
