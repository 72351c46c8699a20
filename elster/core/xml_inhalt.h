#pragma once
// Puts a piece of XML text into an element of a loaded document as nodes:
// the decrypted parts of an answer become part of the answer's tree.

#include "elster/core/xml_dokument.h"

#include <QString>

namespace elster {

// Parses `inhalt` (a well-balanced chunk, an XML declaration at its start is
// dropped) in the element's context and replaces the element's content by
// the resulting nodes. Parsing follows the rules of XmlDokument: no network,
// no DTD, no entity expansion, no deeper than kXmlMaxTiefe. When the text is
// not such a chunk, the element is left alone and fehler says why.
bool setze_xml_inhalt(XmlElement element, const QString &inhalt, QString &fehler);

} // namespace elster
