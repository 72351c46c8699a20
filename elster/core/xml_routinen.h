#pragma once
// The small XML routines the transfer shares: writing elements into the
// outgoing text, reading values without failing, loading a file with a check
// of its root, a depth-first value search and a few text conversions.
//
// Outgoing XML is built as text (xml_text); its owner encodes it when it
// writes it out. Every value is escaped exactly once by the writer, so callers
// pass plain text, never pre-escaped text.

#include "elster/core/verbindung_protokoll.h"
#include "elster/core/xml_dokument.h"

#include <QString>

namespace elster {

// Cuts to 255 characters, then removes every character below code 33 at both ends.
QString kurz_trim(const QString &text);

// "<name>" + text + "</name>"; name and text trimmed, text cut to 255 and escaped.
void schreibe_tag(QString &xml_text, const QString &name, const QString &text);
// As schreibe_tag for long values (encrypted parts, certificates): no cut.
void schreibe_tag_lang(QString &xml_text, const QString &name, const QString &text);
// "<name attribut=\"wert\">text</name>", value and text through maskiere_xml_text.
void schreibe_tag_mit_attribut(QString &xml_text, const QString &name, const QString &attribut,
                               const QString &wert, const QString &text);
// The five XML characters escaped; the text cut and trimmed so that the
// escaped form has at most 255 characters and no entity is split.
QString maskiere_xml_text(const QString &text);
// Escapes & < > " ' (each character once; "&amp;" in the input becomes "&amp;amp;").
QString xml_escape(const QString &text);

QString lies_tagwert(const XmlElement &element);
QString lies_tagwert_rechtsbuendig(const XmlElement &element);
QString lies_attribut(const XmlElement &element, const QString &name);
// Fills ergebnis with the value of a descendant of that name (see .cpp).
void suche_tagwert(const XmlElement &element, const QString &name, QString &ergebnis);

// Loads the file; true when the root's local name equals erwartet. Otherwise
// the user is told why (zeige_fehler) and the document is inactive.
bool lade_xml_datei(XmlDokument &dokument, const QString &pfad, const QString &erwartet,
                    TransferProtokoll &protokoll);
void setze_tagtext(XmlElement element, const QString &text, const QString &elementname);

QString datum_aus_jjjjmmtt(const QString &text);
QString datum_aus_ttmm(const QString &text, const QString &jahr);
QString entferne_nullen(const QString &text);
QString entferne_wagenruecklauf(const QString &text);
QString nur_ziffern(const QString &text);

} // namespace elster
