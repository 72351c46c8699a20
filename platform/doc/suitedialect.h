// The suite's RTF dialect: paper bins, rule objects, the file-name and
// carry-over fields, the object destinations for file extension and stream
// name, the generic object field and old native object groups.
#pragma once

#include "platform/doc/rtfextension.h"

#include <cstdint>

namespace doc {

// Paper bin of the first page and of every other page, process-wide: the
// reader sets them, every header written carries them. 0 = no bin chosen.
extern int32_t binfsxn;
extern int32_t binsxn;

// The dialect as an extension of the RTF reader and writer.
RtfExtension &suiteDialect();

// The generic object field's parameter list ("Type:14;Width:-1;...").
QString objectParameterList(const TextObject &o);
// Applies "Key:Value;" pairs to an object; unknown keys are ignored.
void applyObjectParameters(const QString &list, TextObject &o);

// Inserts a line object by class name at a paragraph position (the caller
// handles caret and selection); false for other class names.
bool insertLineObject(Paragraph &p, int pos, int attr, const QString &className, int32_t w, int32_t h);

}  // namespace doc
