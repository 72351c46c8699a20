#pragma once
// A small in-memory XML tree for rewriting the input data files in place:
// read, change an attribute or an element's text, write back with the file's
// own declaration and encoding. Comments, instructions, CDATA and the
// document type are kept. No external entity or DTD is ever loaded.

#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

namespace elster {

struct XmlKnoten {
    enum Art { Element, Text, CData, Kommentar, Anweisung, Dtd };
    Art art = Element;
    QString name; // element name as written (prefix included), instruction target
    QString text; // text, comment, instruction data, document type
    QXmlStreamAttributes attribute;
    std::vector<std::unique_ptr<XmlKnoten>> kinder;

    // The name without a namespace prefix.
    QString lokaler_name() const;
    // The element's text; empty when it holds anything but text.
    QString tagwert() const;
    // Replaces the element's content by the text.
    void setze_tagtext(const QString &wert);
    void setze_attribut(const QString &name, const QString &wert);
    QString attribut(const QString &name) const;
};

class EingabeDokument {
public:
    // Reads and parses the file; false with fehler() set when it cannot.
    bool laden(const QString &pfad);
    // The whole document in the file's encoding; `ohne_umbrueche` drops every
    // line break and tab of the written text.
    QByteArray bytes(bool ohne_umbrueche = false) const;

    // The root element; null before a successful load.
    XmlKnoten *wurzel() const;
    const QString &fehler() const { return fehler_; }

private:
    XmlKnoten dokument_; // holds the root and what stands around it
    QString deklaration_; // "<?xml ...?>" plus the blanks after it, or empty
    QString kodierung_;   // encoding name from the declaration ("" = UTF-8)
    QString fehler_;
};

} // namespace elster
