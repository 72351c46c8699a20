/*
 * Wraps libxml2 trees: XmlDokument owns one parsed xmlDoc, and XmlElement is a bare node pointer
 * into it that is usable only while that document stays loaded. laden wraps libxml2's own element
 * handlers with callbacks that count nesting depth and stop the parse beyond kXmlMaxTiefe, and it
 * stops the parse at any entity declaration. A Waechter on laden's stack, reached through the
 * context's _private pointer, carries that state for the one parse. speichern writes the tree back
 * in the document's declared encoding.
 */
#include "elster/core/xml_dokument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/SAX2.h>

#include <QFile>

namespace elster {

namespace {

// A null pointer gives a null QString, so missing names and contents read as empty.
QString qs(const xmlChar *s) { return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString(); }

// Parser state beside libxml2's own context.
struct Waechter {
    int tiefe = 0;
    bool entitaet = false;
    bool zuTief = false;
    // libxml2's tree-building handlers, saved before they are replaced, so that the wrappers still
    // build the document.
    startElementNsSAX2Func start = nullptr;
    endElementNsSAX2Func ende = nullptr;
};

// Valid only during laden, which points _private at its local Waechter.
Waechter *waechter(void *ctx) { return static_cast<Waechter *>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

// Any entity declaration marks the document and stops the parse; laden then refuses it even if a
// partial tree exists.
void entitaetDeklariert(void *ctx, const xmlChar *, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    waechter(ctx)->entitaet = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void ungeparsteEntitaet(void *ctx, const xmlChar *, const xmlChar *, const xmlChar *, const xmlChar *)
{
    waechter(ctx)->entitaet = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void elementAnfang(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri,
                   int nbNs, const xmlChar **ns, int nbAttr, int nbDef, const xmlChar **attrs)
{
    Waechter *w = waechter(ctx);
    // Checked before delegating, so the offending element is never built: 128 nested levels pass,
    // and the 129th stops the parse.
    if (++w->tiefe > kXmlMaxTiefe) {
        w->zuTief = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
        return;
    }
    w->start(ctx, localname, prefix, uri, nbNs, ns, nbAttr, nbDef, attrs);
}

void elementEnde(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri)
{
    Waechter *w = waechter(ctx);
    --w->tiefe;
    w->ende(ctx, localname, prefix, uri);
}

} // namespace

bool XmlElement::istElement() const { return n_ && n_->type == XML_ELEMENT_NODE; }

// The prefix comes from the node's namespace, so an element in a default namespace has none; text
// nodes report "#text".
QString XmlElement::name() const
{
    if (!n_)
        return {};
    if (n_->type == XML_ELEMENT_NODE && n_->ns && n_->ns->prefix)
        return qs(n_->ns->prefix) + QLatin1Char(':') + qs(n_->name);
    if (n_->type == XML_TEXT_NODE)
        return QStringLiteral("#text");
    return qs(n_->name);
}

QString XmlElement::lokalerName() const { return n_ ? qs(n_->name) : QString(); }

QList<XmlElement> XmlElement::kinder() const
{
    QList<XmlElement> r;
    for (xmlNode *c = n_ ? n_->children : nullptr; c; c = c->next)
        r.append(XmlElement(c));
    return r;
}

QList<XmlElement> XmlElement::elemente() const
{
    QList<XmlElement> r;
    for (xmlNode *c = n_ ? n_->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            r.append(XmlElement(c));
    return r;
}

bool XmlElement::hatKinder() const { return n_ && n_->children; }

// Joins text and CDATA children and skips comments and processing instructions. A child element or
// entity reference empties text and returns false, and so does an element with no text child.
bool XmlElement::nurText(QString &text) const
{
    text.clear();
    if (!n_ || n_->type != XML_ELEMENT_NODE)
        return false;
    bool gefunden = false;
    for (xmlNode *c = n_->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            text += qs(c->content);
            gefunden = true;
        } else if (c->type == XML_ELEMENT_NODE || c->type == XML_ENTITY_REF_NODE) {
            text.clear();
            return false;
        }
    }
    return gefunden;
}

bool XmlElement::attribut(const QString &name, QString &wert) const
{
    wert.clear();
    if (!istElement())
        return false;
    const QByteArray n = name.toUtf8();
    // xmlGetProp returns an allocated copy, which is freed after conversion.
    xmlChar *v = xmlGetProp(n_, reinterpret_cast<const xmlChar *>(n.constData()));
    if (!v)
        return false;
    wert = qs(v);
    xmlFree(v);
    return true;
}

bool XmlElement::setzeText(const QString &text)
{
    if (!istElement())
        return false;
    // All children, elements included, are unlinked and freed, so any XmlElement taken from them
    // must not be used afterwards.
    while (n_->children) {
        xmlNode *c = n_->children;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    if (text.isEmpty())
        return true;
    const QByteArray u = text.toUtf8();
    // The text node holds the string literally; '&' and '<' are escaped only when the document is
    // serialised.
    xmlNode *t = xmlNewDocTextLen(n_->doc, reinterpret_cast<const xmlChar *>(u.constData()), int(u.size()));
    return t && xmlAddChild(n_, t);
}

XmlDokument::~XmlDokument() { schliessen(); }

void XmlDokument::schliessen()
{
    if (doc_)
        xmlFreeDoc(doc_);
    doc_ = nullptr;
}

bool XmlDokument::laden(const QByteArray &daten)
{
    schliessen();
    fehler_.clear();
    // The static's initialiser runs xmlInitParser once, on the first load.
    static const bool init = [] {
        xmlInitParser();
        return true;
    }();
    (void)init;

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        fehler_ = QStringLiteral("Zu wenig Speicher zum Lesen der XML-Datei.");
        return false;
    }
    Waechter w;
    w.start = ctxt->sax->startElementNs;
    w.ende = ctxt->sax->endElementNs;
    // The wrappers call the saved defaults, so only depth and entity declarations are checked on
    // top of normal tree building.
    ctxt->sax->startElementNs = elementAnfang;
    ctxt->sax->endElementNs = elementEnde;
    ctxt->sax->entityDecl = entitaetDeklariert;
    ctxt->sax->unparsedEntityDecl = ungeparsteEntitaet;
    // With no external subset handler and no entity resolver, no external DTD or entity is
    // fetched.
    ctxt->sax->externalSubset = nullptr;
    ctxt->sax->resolveEntity = nullptr;
    ctxt->_private = &w;

    // NONET forbids network access and NOCDATA turns CDATA into text nodes. Errors are not
    // printed; the last one is read below instead.
    const int optionen = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDoc *doc = xmlCtxtReadMemory(ctxt, daten.constData(), int(daten.size()), nullptr, nullptr, optionen);
    // A stopped parse can still return a partial tree, so the flags are checked first and any tree
    // is freed.
    if (w.entitaet || w.zuTief || !doc || !ctxt->wellFormed) {
        if (w.entitaet)
            fehler_ = QStringLiteral("Die XML-Datei deklariert Entitäten und wird nicht gelesen.");
        else if (w.zuTief)
            fehler_ = QStringLiteral("Die XML-Datei ist zu tief verschachtelt (mehr als %1 Ebenen).").arg(kXmlMaxTiefe);
        else {
            const xmlError *e = xmlCtxtGetLastError(ctxt);
            fehler_ = e && e->message
                ? QStringLiteral("XML-Fehler in Zeile %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed())
                : QStringLiteral("Die XML-Datei ist nicht lesbar.");
        }
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        return false;
    }
    xmlFreeParserCtxt(ctxt);
    // A parse without a root element is refused too, so an active document always has a root.
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        fehler_ = QStringLiteral("Die XML-Datei enthält kein Element.");
        return false;
    }
    doc_ = doc;
    return true;
}

bool XmlDokument::ladenDatei(const QString &pfad)
{
    // The previous document is closed even when the file cannot be opened.
    schliessen();
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        fehler_ = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(pfad);
        return false;
    }
    return laden(f.readAll());
}

XmlElement XmlDokument::wurzel() const { return XmlElement(doc_ ? xmlDocGetRootElement(doc_) : nullptr); }

QByteArray XmlDokument::speichern() const
{
    if (!doc_)
        return {};
    xmlChar *buf = nullptr;
    int n = 0;
    // With no declared encoding the output is UTF-8. libxml2 allocates buf, which is copied into
    // the QByteArray and then freed.
    const char *enc = doc_->encoding ? reinterpret_cast<const char *>(doc_->encoding) : "UTF-8";
    xmlDocDumpMemoryEnc(doc_, &buf, &n, enc);
    QByteArray r(reinterpret_cast<const char *>(buf), n);
    xmlFree(buf);
    return r;
}

} // namespace elster
