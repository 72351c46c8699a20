/*
 * Builds outgoing XML as plain text and reads values from loaded elements without failing. The
 * writers trim names and values with kurz_trim or trim33 and escape them once with xml_escape;
 * maskiere_xml_text also caps the escaped length. The readers return an empty string when an
 * element has no text or attribute. The remaining functions load a file and check its root name,
 * report a failed text write to the user, and convert date and digit strings.
 */
#include "elster/core/xml_routinen.h"

#include "foundation/ui.h"

namespace elster {

namespace {

// The limit for short values and for messages shown to the user.
constexpr int kKurz = 255;

// Removes characters below code 33 (controls and the space) at both ends and keeps everything
// else. For example, tab, space, "ab", space, newline gives "ab".
QString trim33(const QString &t)
{
    qsizetype a = 0, e = t.size();
    while (a < e && t[a].unicode() < 33)
        ++a;
    while (e > a && t[e - 1].unicode() < 33)
        --e;
    return t.mid(a, e - a);
}

void zeige(const QString &text)
{
    foundation::ui().message(QStringLiteral("Elsterlink"), text.left(kKurz), foundation::MessageKind::Information);
}

} // namespace

// Cuts before trimming, so a long text that starts with blanks keeps fewer than 255 visible
// characters.
QString kurz_trim(const QString &text) { return trim33(text.left(kKurz)); }

QString xml_escape(const QString &text)
{
    QString r;
    // Reserves one eighth extra room for the longer entity forms.
    r.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '\'': r += QLatin1String("&apos;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        default: r += c;
        }
    }
    return r;
}

QString maskiere_xml_text(const QString &text)
{
    // Example: 250 '&' characters escape to 1250 characters. The loop drops one raw character at a
    // time until 51 remain, which escape to exactly 255.
    QString roh = kurz_trim(text);
    QString r = xml_escape(roh);
    // Shorten the raw text rather than the escaped one, so no entity is cut.
    while (r.size() > kKurz) {
        roh.chop(1);
        // Trims again so that a blank left at the new end does not stay in the value.
        roh = trim33(roh);
        r = xml_escape(roh);
    }
    return r;
}

void schreibe_tag(QString &xml_text, const QString &name, const QString &text)
{
    const QString n = kurz_trim(name);
    // The name is only trimmed, never escaped; the text is cut to 255 characters before it is
    // escaped.
    xml_text += QLatin1Char('<') + n + QLatin1Char('>') + xml_escape(kurz_trim(text)) + QLatin1String("</") + n
        + QLatin1Char('>');
}

void schreibe_tag_lang(QString &xml_text, const QString &name, const QString &text)
{
    const QString n = kurz_trim(name);
    xml_text += QLatin1Char('<') + n + QLatin1Char('>') + xml_escape(trim33(text)) + QLatin1String("</") + n
        + QLatin1Char('>');
}

void schreibe_tag_mit_attribut(QString &xml_text, const QString &name, const QString &attribut,
                               const QString &wert, const QString &text)
{
    const QString n = kurz_trim(name);
    // Both the value and the text go through maskiere_xml_text, which escapes the double quote, so
    // the value cannot close its quotes early.
    xml_text += QLatin1Char('<') + n + QLatin1Char(' ') + kurz_trim(attribut) + QLatin1String("=\"")
        + maskiere_xml_text(wert) + QLatin1String("\">") + maskiere_xml_text(text) + QLatin1String("</") + n
        + QLatin1Char('>');
}

QString lies_tagwert(const XmlElement &element)
{
    QString t;
    element.nurText(t);
    return t;
}

QString lies_tagwert_rechtsbuendig(const XmlElement &element)
{
    const QString t = kurz_trim(lies_tagwert(element));
    // Pads on the left to 12 characters: "123" becomes nine blanks followed by "123". Values of 12
    // characters or more are returned unchanged.
    return t.size() >= 12 ? t : QString(12 - t.size(), QLatin1Char(' ')) + t;
}

QString lies_attribut(const XmlElement &element, const QString &name)
{
    QString w;
    element.attribut(name, w);
    return w;
}

// Depth-first over the children in document order. A direct match among the
// children ends this element's loop; a later direct match replaces a value
// found deeper inside an earlier child; once a value is known, deeper
// searches return at once. An empty value lets the search go on.
void suche_tagwert(const XmlElement &element, const QString &name, QString &ergebnis)
{
    if (!ergebnis.isEmpty())
        return;
    for (const XmlElement &kind : element.kinder()) {
        if (kind.istElement() && kind.name() == name) {
            ergebnis = lies_tagwert(kind);
            break;
        }
        if (kind.hatKinder())
            suche_tagwert(kind, name, ergebnis);
    }
}

bool lade_xml_datei(XmlDokument &dokument, const QString &pfad, const QString &erwartet,
                    TransferProtokoll &protokoll)
{
    if (!dokument.ladenDatei(pfad)) {
        protokoll.zeige_fehler(dokument.fehler().left(kKurz));
        return false;
    }
    // Compares only the local name, so a prefix or default namespace on the root does not affect
    // the match.
    const QString gefunden = dokument.wurzel().lokalerName();
    if (gefunden == erwartet)
        return true;
    protokoll.zeige_fehler(QStringLiteral("Das Dokument enthält nicht die erwartete Struktur.") + QLatin1Char('\n') + QLatin1Char('"')
          + erwartet + QLatin1Char('"') + QStringLiteral(" erwartet, ") + gefunden
                           + QStringLiteral(" gefunden."));
    // Closes the document on a mismatch, so the caller never goes on with a document of the wrong
    // kind.
    dokument.schliessen();
    return false;
}

void setze_tagtext(XmlElement element, const QString &text, const QString &elementname)
{
    if (!element.setzeText(text))
        zeige(QStringLiteral("Fehler beim schreiben Tag : ") + elementname);
}

QString datum_aus_jjjjmmtt(const QString &text)
{
    // The padding keeps every mid inside the text. "12345678" gives "78.56.1234", and a shorter
    // input gets blanks in the missing places.
    const QString t = text + QString(10, QLatin1Char(' '));
    return t.mid(6, 2) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(0, 4);
}

QString datum_aus_ttmm(const QString &text, const QString &jahr)
{
    // There is no padding here: "1234" with jahr "5678" gives "12.34.5678", and a shorter text
    // gives shorter parts.
    return text.mid(0, 2) + QLatin1Char('.') + text.mid(2, 2) + QLatin1Char('.') + jahr;
}

QString entferne_nullen(const QString &text)
{
    QString r = text;
    // Removes every zero, not only leading ones: "1020" becomes "12".
    r.remove(QLatin1Char('0'));
    return r;
}

QString entferne_wagenruecklauf(const QString &text)
{
    QString r = text;
    r.remove(QLatin1Char('\r'));
    // Carriage returns are removed everywhere before the cut to 255 and the trim.
    return kurz_trim(r);
}

QString nur_ziffern(const QString &text)
{
    QString r;
    // Only the ASCII digits 0 to 9 are kept.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

} // namespace elster
