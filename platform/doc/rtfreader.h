// RTF reader: builds a Document from RTF bytes. Every input is treated as
// hostile: group depth, numbers and \bin lengths are bounded and checked,
// nothing outside the bytes is ever fetched.
#pragma once

#include "platform/doc/model.h"
#include "platform/doc/rtfextension.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace doc {

struct RtfReadOptions {
    std::vector<RtfExtension *> extensions = defaultRtfExtensions();
    int maxDepth = 400;  // deeper groups are skipped with their content
};

struct RtfReadResult {
    bool ok = false;       // false: no RTF at all, the document is left empty
    bool damaged = false;  // RTF, but truncated or broken; what could be read is kept
    QString message;       // German text for the user when !ok or damaged
};

// Replaces the content of `doc` with the RTF text.
RtfReadResult readRtf(const QByteArray &rtf, Document &doc, const RtfReadOptions &opt = {});

// Largest magnitude a control-word number may have; larger ones are clamped.
constexpr int64_t kRtfMaxNumber = 2147483647;

}  // namespace doc
