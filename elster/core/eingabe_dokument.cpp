/*
 * Parses an input data file into a tree of XmlKnoten and writes it back. laden decodes the raw
 * bytes by byte order mark or by the encoding named in the XML declaration. It sets the
 * declaration aside and builds the tree with a stack of open elements. bytes serialises the tree
 * with schreibe_knoten, puts the saved declaration in front and encodes the result with the same
 * encoding. The members kodierung_ and deklaration_ link the two, so bytes relies on the state
 * that the last laden left behind.
 */
#include "elster/core/eingabe_dokument.h"

#include "platform/fs/fileio.h"
#include "platform/text/codepage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace elster {

using platform::text::CodePage;

namespace {

// Unbekannt makes laden fail; bytes writes it as UTF-8.
enum class Kodierung { Utf8, Utf16LE, Utf16BE, Latin1, Latin9, Windows1252, Unbekannt };

// Names compare after trimming and lowering, so "UTF-8" and " utf8 " both match. An empty name, as
// when no declaration names one, counts as UTF-8, "us-ascii" is read as Latin-1, and plain
// "utf-16" is taken as little-endian.
Kodierung kodierung_aus_name(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == u"utf-8" || n == u"utf8")
        return Kodierung::Utf8;
    if (n == u"iso-8859-1" || n == u"iso8859-1" || n == u"latin1" || n == u"latin-1" || n == u"us-ascii")
        return Kodierung::Latin1;
    if (n == u"iso-8859-15" || n == u"iso8859-15" || n == u"latin-9" || n == u"latin9")
        return Kodierung::Latin9;
    if (n == u"windows-1252" || n == u"cp1252")
        return Kodierung::Windows1252;
    if (n == u"utf-16" || n == u"utf-16le")
        return Kodierung::Utf16LE;
    if (n == u"utf-16be")
        return Kodierung::Utf16BE;
    return Kodierung::Unbekannt;
}

// Recursive writer. Elements keep their stored name, prefix included, and attributes their
// qualified names, since namespace processing is off when reading. Text goes through
// writeCharacters, so '<' and '&' are escaped again on output.
void schreibe_knoten(QXmlStreamWriter &w, const XmlKnoten &k)
{
    switch (k.art) {
    case XmlKnoten::Element:
        w.writeStartElement(k.name);
        for (const QXmlStreamAttribute &a : k.attribute)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        for (const auto &kind : k.kinder)
            schreibe_knoten(w, *kind);
        w.writeEndElement();
        break;
    case XmlKnoten::Text: w.writeCharacters(k.text); break;
    case XmlKnoten::CData: w.writeCDATA(k.text); break;
    case XmlKnoten::Kommentar: w.writeComment(k.text); break;
    case XmlKnoten::Anweisung: w.writeProcessingInstruction(k.name, k.text); break;
    case XmlKnoten::Dtd: w.writeDTD(k.text); break;
    }
}

} // namespace

// Everything after the last colon, e.g. "ns:DatenTeil" gives "DatenTeil"; a name without a colon
// is returned whole.
QString XmlKnoten::lokaler_name() const
{
    const int p = name.lastIndexOf(u':');
    return p < 0 ? name : name.mid(p + 1);
}

// Joins the text and CDATA children and skips comments and instructions, but any child element
// makes the result empty.
QString XmlKnoten::tagwert() const
{
    QString wert;
    for (const auto &k : kinder) {
        if (k->art == Text || k->art == CData)
            wert += k->text;
        else if (k->art == Element)
            return {};
    }
    return wert;
}

// Drops all children, elements and comments included, and leaves a single text node.
void XmlKnoten::setze_tagtext(const QString &wert)
{
    kinder.clear();
    auto t = std::make_unique<XmlKnoten>();
    t->art = Text;
    t->text = wert;
    kinder.push_back(std::move(t));
}

// Matches the qualified name exactly, case-sensitive. A missing attribute and an empty value both
// give an empty text.
QString XmlKnoten::attribut(const QString &n) const
{
    for (const QXmlStreamAttribute &a : attribute)
        if (a.qualifiedName() == n)
            return a.value().toString();
    return {};
}

// Rebuilds the list so that a replaced attribute keeps its position. Only the first one with that
// name is replaced, later duplicates are kept, and a new one goes at the end.
void XmlKnoten::setze_attribut(const QString &n, const QString &wert)
{
    QXmlStreamAttributes neu;
    bool gesetzt = false;
    for (const QXmlStreamAttribute &a : attribute) {
        if (!gesetzt && a.qualifiedName() == n) {
            neu.append(n, wert);
            gesetzt = true;
        } else {
            neu.append(a);
        }
    }
    if (!gesetzt)
        neu.append(n, wert);
    attribute = neu;
}

// The first element child of the document node; comments, instructions and the document type
// before it are skipped.
XmlKnoten *EingabeDokument::wurzel() const
{
    for (const auto &k : dokument_.kinder)
        if (k->art == XmlKnoten::Element)
            return k.get();
    return nullptr;
}

bool EingabeDokument::laden(const QString &pfad)
{
    // All state is reset first, so a failed load leaves nothing of an earlier one.
    dokument_ = XmlKnoten{};
    deklaration_.clear();
    kodierung_.clear();
    fehler_.clear();

    QByteArray roh;
    if (const auto e = platform::fs::readWhole(pfad, roh)) {
        fehler_ = QStringLiteral("Datei kann nicht gelesen werden (Fehler %1)").arg(e.code);
        return false;
    }

    // The text: by byte order mark, else by the declared encoding.
    QString text;
    // Only a UTF-16 byte order mark in the first two bytes selects UTF-16. kodierung_ records the
    // byte order so that bytes writes the same order back.
    if (roh.startsWith("\xFF\xFE") || roh.startsWith("\xFE\xFF")) {
        QStringDecoder dec(roh.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = dec.decode(roh);
        if (dec.hasError()) {
            fehler_ = QStringLiteral("Ungültige UTF-16-Zeichen");
            return false;
        }
        kodierung_ = roh.startsWith("\xFF\xFE") ? QStringLiteral("utf-16le") : QStringLiteral("utf-16be");
    } else {
        // The declaration is searched, after an optional UTF-8 order mark, in the first 200 bytes
        // read as Latin-1. This is enough for the ASCII of a declaration. Without a declared
        // encoding, kodierung_ stays empty and the file is read as UTF-8. A declared UTF-16
        // without an order mark reaches the default case below and the load fails.
        static const QRegularExpression enc(QStringLiteral("^(?:\\xEF\\xBB\\xBF)?<\\?xml[^>]*?encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const auto m = enc.match(QString::fromLatin1(roh.left(200)));
        kodierung_ = m.hasMatch() ? m.captured(1) : QString();
        switch (kodierung_aus_name(kodierung_)) {
        case Kodierung::Utf8: {
            QStringDecoder dec(QStringConverter::Utf8);
            text = dec.decode(roh);
            if (dec.hasError()) {
                fehler_ = QStringLiteral("Ungültige UTF-8-Zeichen");
                return false;
            }
            break;
        }
        case Kodierung::Latin1: text = platform::text::decode(CodePage::Latin1, roh); break;
        case Kodierung::Latin9: text = platform::text::decode(CodePage::Latin9, roh); break;
        case Kodierung::Windows1252: text = platform::text::decode(CodePage::Windows1252, roh); break;
        default:
            fehler_ = QStringLiteral("Nicht unterstützte Zeichenkodierung ") + kodierung_;
            return false;
        }
    }

    // The declaration is kept aside and written back as it was; the parser
    // gets the text without it, so that it does not decode a second time.
    static const QRegularExpression dekl(QStringLiteral("^\\x{FEFF}?<\\?xml[^>]*\\?>\\s*"));
    const auto d = dekl.match(text);
    QString rumpf = text;
    // The match includes the blanks after the declaration, so they are written back unchanged. A
    // lone U+FEFF without a declaration is kept aside the same way.
    if (d.hasMatch()) {
        deklaration_ = d.captured(0);
        rumpf = text.mid(d.capturedLength());
    } else if (text.startsWith(QChar(0xFEFF))) {
        deklaration_ = QString(QChar(0xFEFF));
        rumpf = text.mid(1);
    }

    QXmlStreamReader r(rumpf);
    r.setNamespaceProcessing(false);
    // The reader never loads external entities; this limit caps how many characters a single
    // entity may expand into.
    r.setEntityExpansionLimit(1000);
    // stapel holds the open elements with the document node at the bottom; each new node goes
    // under the top one.
    std::vector<XmlKnoten *> stapel{&dokument_};
    // The returned reference stays valid after the push, because the node lives on the heap and
    // only its unique_ptr moves.
    auto anhaengen = [&](XmlKnoten::Art art) -> XmlKnoten & {
        auto k = std::make_unique<XmlKnoten>();
        k->art = art;
        XmlKnoten &ref = *k;
        stapel.back()->kinder.push_back(std::move(k));
        return ref;
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Counting the document node, more than 256 open levels stop the load.
            if (stapel.size() > 256) {
                fehler_ = QStringLiteral("Zu tief verschachtelt");
                return false;
            }
            XmlKnoten &k = anhaengen(XmlKnoten::Element);
            k.name = r.qualifiedName().toString();
            k.attribute = r.attributes();
            stapel.push_back(&k);
            break;
        }
        // The reader reports unbalanced tags as an error, which ends the loop, so pop_back never
        // empties the stack here.
        case QXmlStreamReader::EndElement: stapel.pop_back(); break;
        case QXmlStreamReader::Characters:
            if (stapel.size() == 1)
                break; // blanks outside the root are not kept
            anhaengen(r.isCDATA() ? XmlKnoten::CData : XmlKnoten::Text).text = r.text().toString();
            break;
        case QXmlStreamReader::Comment: anhaengen(XmlKnoten::Kommentar).text = r.text().toString(); break;
        case QXmlStreamReader::ProcessingInstruction: {
            XmlKnoten &k = anhaengen(XmlKnoten::Anweisung);
            k.name = r.processingInstructionTarget().toString();
            k.text = r.processingInstructionData().toString();
            break;
        }
        case QXmlStreamReader::DTD: anhaengen(XmlKnoten::Dtd).text = r.text().toString(); break;
        case QXmlStreamReader::EntityReference:
            anhaengen(XmlKnoten::Text).text = r.text().toString();
            break;
        default: break;
        }
    }
    // A parse error discards the partial tree, so wurzel() is null afterwards. Line and column
    // refer to the text without the declaration.
    if (r.hasError()) {
        fehler_ = r.errorString() + QStringLiteral(" (Zeile %1, Spalte %2)").arg(r.lineNumber()).arg(r.columnNumber());
        dokument_ = XmlKnoten{};
        return false;
    }
    // A stream without any element, e.g. only comments, is refused as well.
    if (!wurzel()) {
        fehler_ = QStringLiteral("Kein Element im Dokument");
        return false;
    }
    return true;
}

// No declaration of its own is written: the saved one goes in front, so an empty deklaration_
// gives a file without one.
QByteArray EingabeDokument::bytes(bool ohne_umbrueche) const
{
    QString rumpf;
    QXmlStreamWriter w(&rumpf);
    // With auto formatting off, whitespace is written exactly as the tree holds it.
    w.setAutoFormatting(false);
    for (const auto &k : dokument_.kinder)
        schreibe_knoten(w, *k);
    QString text = deklaration_ + rumpf;
    // The declaration is included, e.g. text "a\n\tb" is written as "ab".
    if (ohne_umbrueche) {
        text.remove(u'\n');
        text.remove(u'\t');
    }

    // UTF-16 output gets an order mark, which laden needs to read the file again. UTF-8 and
    // unknown names are written as UTF-8 without one.
    switch (kodierung_aus_name(kodierung_)) {
    case Kodierung::Latin1: return platform::text::encode(CodePage::Latin1, text);
    case Kodierung::Latin9: return platform::text::encode(CodePage::Latin9, text);
    case Kodierung::Windows1252: return platform::text::encode(CodePage::Windows1252, text);
    case Kodierung::Utf16LE: {
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return enc.encode(text);
    }
    case Kodierung::Utf16BE: {
        QStringEncoder enc(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
        return enc.encode(text);
    }
    default: {
        QStringEncoder enc(QStringConverter::Utf8);
        return enc.encode(text);
    }
    }
}

} // namespace elster
