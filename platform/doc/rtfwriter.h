// RTF writer: the whole document, the body only, or (through the editor)
// a selection; plain-text export.
#pragma once

#include "platform/doc/model.h"
#include "platform/doc/rtfextension.h"

#include <QByteArray>
#include <vector>

namespace doc {

// Our own mark in every document header; the document check looks for it.
constexpr const char *kGeneratorMark = "SuiteDoc_1";

struct RtfWriteOptions {
    // Body only: no RTF opening, tables, info, headers or footers; the
    // dialect's header words are still written.
    bool bodyOnly = false;
    std::vector<RtfExtension *> extensions = defaultRtfExtensions();
};

QByteArray writeRtf(const Document &d, const RtfWriteOptions &opt = {});

// Plain text of the body, lines ended by CR LF, cells separated by tabs.
QString toPlainText(const Document &d);

}  // namespace doc
