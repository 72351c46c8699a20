#pragma once
// The transfer envelope: root "Elster" with the TransferHeader (procedure,
// data kind, operation, test flag, maker, encrypted supplier, file
// description with the encrypted transport certificate) and the encrypted
// DatenTeil. Also the sent copy, which carries the data part in plain form.
//
// Encryption is passed in (`TagVerschluesseler`), so the keys and their
// randomness come from the caller; `mitSchluesseln` gives the production one.
#include "elster/core/transferschluessel.h"
#include "elster/core/verbindung_protokoll.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace elster {

// The authority's namespace of its 2002 schema.
inline const QString kElsterNamespace = QStringLiteral("http://www.elster.de/2002/XMLSchema");
// Our manufacturer number as the authority issued it.
inline const QString kHerstellerId = QStringLiteral("00000");

// The header values of one envelope.
struct Transferkopf {
    QString xmlns;
    QString xmlns_xsi;
    QString schema_location;
    QString version;
    QString verfahren;
    QString datenart;
    QString vorgang;
    QString testmerker;
    QString hersteller_id;
    QString verschluesselung;
    QString kompression;
    QString datengroesse;
    bool empfaenger = false;
};

// The job values a filing job or the data fetch sets for its transfer.
struct Jobwerte {
    QString verfahren;    // 20
    QString datenart;     // 20
    QString vorgang;      // 20
    QString testmerker;   // 9
    QString hersteller_id = kHerstellerId; // 5
};

// Replaces the plain text by the Base64 of its encrypted element form.
using TagVerschluesseler = std::function<bool(QByteArray &text, const QString &tagname)>;

// `verschluessele_tag` with the transfer's keys (both must outlive the result).
TagVerschluesseler mitSchluesseln(const TransferSchluessel &s, TransferProtokoll &protokoll);

class Transferumschlag {
public:
    Transferumschlag(TagVerschluesseler verschluessele, TransferProtokoll &protokoll);

    bool iso1 = false;        // the "iso1" switch: declare ISO-8859-1
    bool signieren = false;   // "SignaturAuth": bare <Elster>, the signature adds the namespace
    QString elsterNamespace = kElsterNamespace;

    Transferkopf transferkopf;
    // All in the declared encoding.
    QByteArray xml_text;
    QByteArray sendekopie;
    QByteArray datenteil_klar;
    QByteArray datenteil_verschluesselt;
    QByteArray DatenLieferant;
    QByteArray transportschluessel_element;

    // Reads the DatenTeil of the input file and encrypts its content.
    bool erzeuge_datenteil(const QString &eingabedatei);
    // The same from a document in memory (the protocol request builds its own).
    bool erzeuge_datenteil_aus(const QByteArray &dokument);
    // Encrypts the supplier text as lies_datenlieferant gave it (already cleaned).
    bool erzeuge_datenlieferant(const QString &lieferanttext);
    // Encrypts the transport certificate file's text as stored.
    bool erzeuge_transportschluessel_tag(const QString &zertifikatsdatei);
    // Fills transferkopf for the kind and builds xml_text and sendekopie.
    bool erzeuge_elster_xml(int art, const Jobwerte &werte);

    // The byte form of a text in the declared encoding.
    QByteArray kodiert(const QString &text) const;

private:
    void fuelle_kopf(int art, const Jobwerte &werte);
    TagVerschluesseler verschluessele_;
    TransferProtokoll &protokoll_;
};

// True when the file's root element has that local name; otherwise `gefunden`
// is the root's local name or the reader's error text (also kept as the last
// XML reading error).
bool lies_xml_element(const QString &datei, const QString &element, QString &gefunden);
QString letzter_xml_lesefehler();

// Writes the bytes unchanged, creating missing folders. False on an I/O error.
bool schreibe_datei(const QByteArray &text, const QString &datei);

// Rewrites the input file as ISO-8859-1 with only its Nutzdatenblock elements.
bool schreibe_nutzdatenblock(const QString &eingabedatei, TransferProtokoll &protokoll);

} // namespace elster
