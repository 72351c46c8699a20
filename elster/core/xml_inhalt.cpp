/*
 * Parses a piece of XML text in the context of an existing element and, if it passes every check,
 * replaces the element's content with the parsed nodes. The text must be well-formed, contain no
 * entity nodes, and stay within kXmlMaxTiefe when its nesting is added to the element's own depth.
 * Three helpers walk node lists: tiefe_von counts element ancestors, max_tiefe measures the new
 * list's nesting, and hat_entitaetsverweis looks for entity nodes. On any failure the parsed list
 * is freed and the element stays as it was.
 */
#include "elster/core/xml_inhalt.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QRegularExpression>

namespace elster {

namespace {

// Counts the element nodes from n up through its parents, n included; the document node is not an
// element, so a root element gives 1.
int tiefe_von(const xmlNode *n)
{
    int t = 0;
    for (; n; n = n->parent)
        if (n->type == XML_ELEMENT_NODE)
            ++t;
    return t;
}

// Deepest element nesting below and including the nodes of the list.
int max_tiefe(const xmlNode *liste)
{
    int m = 0;
    for (const xmlNode *n = liste; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            m = std::max(m, 1 + max_tiefe(n->children));
    return m;
}

// Recurses into children; returns true as soon as an entity reference or entity node appears at
// any depth of the list.
bool hat_entitaetsverweis(const xmlNode *liste)
{
    for (const xmlNode *n = liste; n; n = n->next)
        if (n->type == XML_ENTITY_REF_NODE || n->type == XML_ENTITY_NODE || hat_entitaetsverweis(n->children))
            return true;
    return false;
}

} // namespace

bool setze_xml_inhalt(XmlElement element, const QString &inhalt, QString &fehler)
{
    fehler.clear();
    xmlNode *knoten = element.knoten();
    // Requires a real element that belongs to a document, since the parser needs the document's
    // context.
    if (!element.istElement() || !knoten->doc) {
        fehler = QStringLiteral("Kein Element.");
        return false;
    }
    // The pattern is anchored at the start, so only a leading declaration, possibly after white
    // space, is removed and a complete document text can be passed in.
    static const QRegularExpression deklaration(QStringLiteral("^\\s*<\\?xml\\s[^>]*\\?>"));
    QString text = inhalt;
    text.remove(deklaration);
    const QByteArray utf8 = text.toUtf8();

    // The parser reads the chunk in the encoding the document declares; the
    // chunk is UTF-8 here, and the tree is UTF-8 whatever the declaration.
    xmlDoc *doc = knoten->doc;
    const xmlChar *kodierung = doc->encoding;
    doc->encoding = nullptr;
    xmlNode *liste = nullptr;
    const int optionen = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    const xmlParserErrors e =
        utf8.isEmpty() ? XML_ERR_OK : xmlParseInNodeContext(knoten, utf8.constData(), int(utf8.size()), optionen, &liste);
    // Restored right after the call, so the document's declared encoding is back whether parsing
    // succeeded or failed.
    doc->encoding = kodierung;

    if (e != XML_ERR_OK) {
        const xmlError *le = xmlGetLastError();
        fehler = le && le->message
            ? QStringLiteral("XML-Fehler in Zeile %1: %2").arg(le->line).arg(QString::fromUtf8(le->message).trimmed())
            : QStringLiteral("Der Inhalt ist kein gültiges XML (Fehler %1).").arg(int(e));
        // Frees whatever list the parser returned, so the element keeps its old content.
        xmlFreeNodeList(liste);
        return false;
    }
    // Example: an element at depth 3 with a chunk nested 2 deep gives 5, which is compared against
    // the limit.
    if (tiefe_von(knoten) + max_tiefe(liste) > kXmlMaxTiefe) {
        fehler = QStringLiteral("Der Inhalt ist zu tief verschachtelt (mehr als %1 Ebenen).").arg(kXmlMaxTiefe);
        xmlFreeNodeList(liste);
        return false;
    }
    if (hat_entitaetsverweis(liste)) {
        fehler = QStringLiteral("Der Inhalt verweist auf Entitäten und wird nicht übernommen.");
        xmlFreeNodeList(liste);
        return false;
    }

    // The old content is cleared only after all checks have passed, so a failed call never touches
    // the element.
    element.setzeText(QString());
    while (liste) {
        xmlNode *n = liste;
        liste = liste->next;
        // Each node is unlinked before it is added, so xmlAddChild sees a free node while liste
        // still points at the rest.
        n->next = n->prev = nullptr;
        n->parent = nullptr;
        // xmlAddChild merges adjacent text nodes and frees the merged one.
        xmlAddChild(knoten, n);
    }
    return true;
}

} // namespace elster
