/*
 * Runs the test peer's checks on posted envelopes. Each document is parsed with network access and
 * messages switched off. pruefeStruktur checks the Elster header layout, and pruefeSignatur
 * verifies an XML signature against the signer's certificate with xmlsec. alsSigniert rebuilds, as
 * text, the form the envelope had when it was signed, which is the input pruefeSignatur needs.
 * Every check returns a result struct holding the first problem text instead of failing.
 */
#include "elster/testpeer/pruefung.h"
#include "elster/testpeer/xml_knoten.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <QRegularExpression>

#include <memory>

namespace elster::testpeer {

namespace {

// Lets unique_ptr free the document with xmlFreeDoc, so every early return releases it.
struct DocFree {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc lies(const QByteArray &bytes)
{
    // Returns null for input that is not well-formed; parser messages are suppressed.
    return Doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

} // namespace

void initialisiereXmlsec()
{
    // Failed checks are results here, not noise on the console.
    xmlSecErrorsDefaultCallbackEnableOutput(0);
    // The sender may already have set xmlsec up in this process.
    if (xmlSecPtrListIsValid(xmlSecTransformIdsGet()))
        return;
    // Order matters: libxml2 first, then the xmlsec core, then the crypto app layer and the crypto
    // library.
    xmlInitParser();
    xmlSecInit();
    xmlSecCryptoAppInit(nullptr);
    xmlSecCryptoInit();
}

Strukturbefund pruefeStruktur(const QByteArray &envelope)
{
    Strukturbefund b;
    Doc doc = lies(envelope);
    if (!doc) {
        b.fehler = QStringLiteral("kein wohlgeformtes XML");
        return b;
    }
    xmlNode *root = xmlDocGetRootElement(doc.get());
    if (!heisst(root, "Elster")) {
        b.fehler = QStringLiteral("Wurzel ist nicht Elster");
        return b;
    }
    xmlNode *kopf = kind(root, "TransferHeader");
    if (!kopf) {
        b.fehler = QStringLiteral("TransferHeader fehlt");
        return b;
    }
    // All required header children are tested before any value is read; HerstellerID is required
    // but not returned.
    for (const char *pflicht : {"Verfahren", "DatenArt", "Vorgang", "Testmerker", "HerstellerID"}) {
        if (!kind(kopf, pflicht)) {
            b.fehler = QStringLiteral("%1 fehlt").arg(QLatin1String(pflicht));
            return b;
        }
    }
    b.verfahren = text(kind(kopf, "Verfahren"));
    b.datenart = text(kind(kopf, "DatenArt"));
    b.vorgang = text(kind(kopf, "Vorgang"));
    b.testmerker = text(kind(kopf, "Testmerker"));
    // SigUser is optional; whether it is present later decides if the peer checks the signature.
    b.hatSigUser = kind(kopf, "SigUser") != nullptr;
    if (!kind(root, "DatenTeil")) {
        b.fehler = QStringLiteral("DatenTeil fehlt");
        return b;
    }
    b.ok = true;
    return b;
}

Signaturbefund pruefeSignatur(const QByteArray &dokument, const QByteArray &signiererCertPem)
{
    initialisiereXmlsec();
    Signaturbefund b;
    Doc doc = lies(dokument);
    if (!doc) {
        b.fehler = QStringLiteral("kein wohlgeformtes XML");
        return b;
    }
    xmlNode *sig = xmlSecFindNode(xmlDocGetRootElement(doc.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (!sig) {
        b.fehler = QStringLiteral("keine Signatur");
        return b;
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // Keeps the reference contexts after verification, so the pre-digest bytes can be read below.
    ctx->flags |= XMLSEC_DSIG_FLAGS_STORE_SIGNEDINFO_REFERENCES;
    // The signer key is loaded from the PEM certificate and set on the context directly, without a
    // keys manager.
    ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte *>(signiererCertPem.constData()),
        static_cast<xmlSecSize>(signiererCertPem.size()), xmlSecKeyDataFormatCertPem, nullptr, nullptr, nullptr);
    if (!ctx->signKey) {
        xmlSecDSigCtxDestroy(ctx);
        b.fehler = QStringLiteral("Zertifikat des Signierers nicht lesbar");
        return b;
    }
    // A negative result means the verification could not run; a run that completes still needs the
    // succeeded status to count as valid.
    if (xmlSecDSigCtxVerify(ctx, sig) < 0) {
        b.fehler = QStringLiteral("Signatur nicht prüfbar");
    } else if (ctx->status != xmlSecDSigStatusSucceeded) {
        b.fehler = QStringLiteral("Signatur ungültig");
    } else {
        b.gueltig = true;
    }
    // Read even when the signature is invalid, so the digested bytes can be inspected; only the
    // first reference is used.
    if (xmlSecPtrListGetSize(&ctx->signedInfoReferences) > 0) {
        auto *ref = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, 0));
        if (xmlSecBufferPtr buf = xmlSecDSigReferenceCtxGetPreDigestBuffer(ref))
            b.signierteDaten = QByteArray(reinterpret_cast<const char *>(xmlSecBufferGetData(buf)),
                                          qsizetype(xmlSecBufferGetSize(buf)));
    }
    xmlSecDSigCtxDestroy(ctx);
    return b;
}

QByteArray alsSigniert(const QByteArray &envelope,
                       const std::function<QByteArray(const QByteArray &)> &entschluessele)
{
    QByteArray s = envelope;
    // The root start tag carries the namespace that was added after signing.
    static const QRegularExpression rootNs(QStringLiteral("<Elster\\s+xmlns=\"[^\"]*\"\\s*>"));
    const QString latin = QString::fromLatin1(s);
    const auto m = rootNs.match(latin);
    if (m.hasMatch())
        s = latin.left(m.capturedStart()).toLatin1() + "<Elster>" + latin.mid(m.capturedEnd()).toLatin1();
    const int start = s.indexOf("<SigUser>");
    const int ende = s.indexOf("</SigUser>");
    // Only the first SigUser pair is used; without one, or with the end tag before the start tag,
    // the text stays as it is.
    if (start >= 0 && ende > start) {
        const int inhalt = start + int(qstrlen("<SigUser>"));
        const QByteArray klar = entschluessele(s.mid(inhalt, ende - inhalt));
        // The tags remain; only the encrypted text between them is replaced by the decrypted
        // bytes.
        s = s.left(inhalt) + klar + s.mid(ende);
    }
    return s;
}

} // namespace elster::testpeer
