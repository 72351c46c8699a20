// Extension table of the RTF reader and writer: control words, destinations,
// fields and objects of a dialect plug in here without touching the core.
#pragma once

#include "platform/doc/model.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace doc {

// One entry of a dialect's keyword table. `code` is the number under which
// the reader hands the word to its extension; it never appears in a file.
struct RtfKeyword {
    const char *word;
    bool destination;
    int code;
    int32_t defaultValue;
};

// What the reader offers an extension while it reads.
class RtfReadContext {
public:
    virtual ~RtfReadContext() = default;
    // Inserts a stand-alone object at the current reading position (a pending
    // paragraph start is completed first).
    virtual void insertObject(const TextObject &o) = 0;
    // The text of the current group (nested groups included) is collected and
    // handed to `done` when the group closes.
    virtual void collectGroupText(std::function<void(const QString &)> done) = 0;
    // The current group is the instruction of the field being read.
    virtual void collectFieldInstruction() = 0;
    // The raw bytes (hex or \bin) of the current group go to `done` at its end.
    virtual void collectGroupBytes(std::function<void(const QByteArray &)> done) = 0;
    virtual Document &document() = 0;
};

class RtfExtension {
public:
    virtual ~RtfExtension() = default;
    virtual const std::vector<RtfKeyword> &keywords() const = 0;

    // Reading.
    virtual void beginRead(Document &) {}
    virtual void endRead(Document &) {}
    virtual void onKeyword(RtfReadContext &ctx, int code, bool hasParam, int32_t param) = 0;
    // A field has ended. When the extension makes the object from the
    // instruction, it fills `out`, sets `dropResult` and returns true.
    virtual bool onField(RtfReadContext &ctx, const QString &instruction, TextObject &out, bool &dropResult) {
        return false;
    }
    // An object has been built from an object or picture group.
    virtual void onObjectBuilt(RtfReadContext &ctx, TextObject &o) {}

    // Writing.
    virtual void writeHeader(QByteArray &out, const Document &d) {}
    virtual void writeBeforePicture(QByteArray &out, const TextObject &o) {}
    // Writes an object in the dialect's own form; false leaves it to the core.
    virtual bool writeObject(QByteArray &out, const TextObject &o) { return false; }
};

// Escaping of destination text: backslash and braces get a backslash, bytes
// below 32 become \'XX, every other byte (Windows-1252) unchanged.
void appendRtfDestText(QByteArray &out, const QString &text);

// The extensions every reader and writer uses unless told otherwise.
std::vector<RtfExtension *> defaultRtfExtensions();

}  // namespace doc
