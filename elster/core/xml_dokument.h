#pragma once
// XML documents over libxml2 for everything the transfer reads from outside
// (answers, input files). Parsing never touches the network, never loads a
// DTD, never expands entities: a document whose DOCTYPE declares entities is
// refused, and so is one nested deeper than kXmlMaxTiefe.

#include <QByteArray>
#include <QList>
#include <QString>

typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

namespace elster {

constexpr int kXmlMaxTiefe = 128;

// A non-owning view of one node of an XmlDokument.
class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(xmlNode *n) : n_(n) {}

    bool gueltig() const { return n_ != nullptr; }
    bool istElement() const;
    xmlNode *knoten() const { return n_; }

    QString name() const;       // qualified name as in the document ("a:b" or "b")
    QString lokalerName() const;
    QList<XmlElement> kinder() const;   // all child nodes in document order
    QList<XmlElement> elemente() const; // child elements only
    bool hatKinder() const;

    // The text when the element holds text only (text and CDATA nodes);
    // nullopt when it is empty or holds child elements.
    bool nurText(QString &text) const;
    bool attribut(const QString &name, QString &wert) const;
    // Replaces the element's content by a text node (stored literally).
    bool setzeText(const QString &text);

private:
    xmlNode *n_ = nullptr;
};

class XmlDokument {
public:
    XmlDokument() = default;
    ~XmlDokument();
    XmlDokument(const XmlDokument &) = delete;
    XmlDokument &operator=(const XmlDokument &) = delete;

    // False with a German message in fehler() when the bytes are not a
    // well-formed, acceptable document; the document is then inactive.
    bool laden(const QByteArray &daten);
    bool ladenDatei(const QString &pfad);
    void schliessen();

    bool aktiv() const { return doc_ != nullptr; }
    XmlElement wurzel() const;
    const QString &fehler() const { return fehler_; }

    // Serialises in the document's declared encoding (UTF-8 when none).
    QByteArray speichern() const;

private:
    xmlDoc *doc_ = nullptr;
    QString fehler_;
};

} // namespace elster
