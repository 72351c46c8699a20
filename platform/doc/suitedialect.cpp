/*
 * Reads and writes the suite's RTF dialect through one SuiteDialect instance, which suiteDialect
 * holds as a function-local static and defaultRtfExtensions lists. On reading, each dialect word
 * arrives in onKeyword as its code. Rule parameter words park values in ruleC_, ruleO_ and ruleW_
 * until the next rule word consumes them, and destination texts wait in four strings until
 * takePending hands them to the next built or native object. Paper bins go into process-wide
 * globals; endRead copies them into the document, and every header written carries them. On
 * writing, each object becomes rule words, a field, or a generic WPTOOLSOBJ field whose list
 * objectParameterList builds and applyObjectParameters parses back.
 */
#include "platform/doc/suitedialect.h"

#include "platform/doc/rtfcodepage.h"

#include <algorithm>

namespace doc {

// Every read and write in the process shares these. beginRead leaves them unchanged, so each value
// carries over between documents until a later read sets it.
int32_t binfsxn = 0;
int32_t binsxn = 0;

namespace {

// Values reported back to onKeyword for each word in kWords; from C_hzlinc on, they count up from
// 1001.
enum Code {
    C_binfsxn = 138,
    C_binsxn = 139,
    C_horzlinezorvi = 590,
    C_doppelline = 591,
    C_dateinamezorvi = 592,
    C_fileext = 120,
    C_streamname = 121,
    // The editor pack's own words that the dialect builds on.
    C_hzlinc = 1001,
    C_hzlino,
    C_hzlinw,
    C_hzlinetw,
    C_hzline,
    C_native,
    C_picname,
    C_picsource,
    C_wpfldinst,
};

// The entries marked true are exactly the words whose handler collects the group that follows
// them.
const std::vector<RtfKeyword> kWords = {
    {"binfsxn", false, C_binfsxn, 0},
    {"binsxn", false, C_binsxn, 0},
    {"wphorzlinezorvi", false, C_horzlinezorvi, 0},
    {"wpdoppelline", false, C_doppelline, 0},
    {"wpdateinamezorvi", false, C_dateinamezorvi, 0},
    {"wpzorvifileext", true, C_fileext, 0},
    {"wpzorvistreamname", true, C_streamname, 0},
    {"wphzlinc", false, C_hzlinc, 0},
    {"wphzlino", false, C_hzlino, 0},
    {"wphzlinw", false, C_hzlinw, 0},
    {"wphzlinetw", false, C_hzlinetw, 0},
    {"wphzline", false, C_hzline, 0},
    {"wptools", true, C_native, 0},
    {"wppicname", true, C_picname, 0},
    {"wppicsource", true, C_picsource, 0},
    {"wpfldinst", true, C_wpfldinst, 0},
};

// Writes a backslash, the word and the signed decimal value: ("wphzlinw", -1) gives "\wphzlinw-1".
void appendNum(QByteArray &out, const char *word, int64_t v) {
    out += '\\';
    out += word;
    out += QByteArray::number(qlonglong(v));
}

class SuiteDialect final : public RtfExtension {
public:
    const std::vector<RtfKeyword> &keywords() const override { return kWords; }

    void beginRead(Document &) override { resetPending(); }
    void endRead(Document &d) override {
        d.print.FirstPagePaperSource = binfsxn;
        d.print.AllPagePaperSource = binsxn;
        resetPending();
    }

    // Each rule word takes the pending c, o and w values and then zeroes them, so they never carry
    // over to a later rule. \wphzline's parameter is scaled by 20 and clamped to int32, while
    // \wphzlinetw's is used as is: \wphzline3 and \wphzlinetw60 both give Height 60.
    void onKeyword(RtfReadContext &ctx, int code, bool hasParam, int32_t n) override {
        switch (code) {
        case C_binfsxn: binfsxn = n; break;
        case C_binsxn: binsxn = n; break;
        case C_hzlinc: ruleC_ = n; break;
        case C_hzlino: ruleO_ = n; break;
        case C_hzlinw: ruleW_ = n; break;
        case C_hzlinetw:
        case C_hzline: {
            TextObject o;
            o.kind = ObjKind::wpobjHorizontalLine;
            o.Height = code == C_hzline ? int32_t(std::clamp<int64_t>(int64_t(n) * 20, INT32_MIN, INT32_MAX)) : n;
            o.Width = ruleW_;
            o.IParam = ruleC_;
            o.CParam = ruleO_;
            ruleC_ = ruleO_ = ruleW_ = 0;
            ctx.insertObject(o);
            break;
        }
        // These two words are only ever read here; writeObject sends both kinds through the
        // generic field. Without a parameter the height is 0.
        case C_horzlinezorvi:
        case C_doppelline: {
            TextObject o;
            o.kind = code == C_horzlinezorvi ? ObjKind::wpobjHoriLineZorvi : ObjKind::wpobjDoppLineZorvi;
            o.Height = hasParam ? n : 0;
            o.Width = 0;
            o.IParam = ruleC_;
            o.CParam = ruleO_;
            ruleC_ = ruleO_ = ruleW_ = 0;
            ctx.insertObject(o);
            break;
        }
        case C_dateinamezorvi: {
            TextObject o;
            o.kind = ObjKind::wpobjTextObject;
            o.name = QStringLiteral("DATEINAME");
            ctx.insertObject(o);
            break;
        }
        // The collected text waits in a member until takePending gives it to an object.
        case C_fileext: ctx.collectGroupText([this](const QString &t) { fileExt_ = t; }); break;
        case C_streamname: ctx.collectGroupText([this](const QString &t) { streamName_ = t; }); break;
        case C_picname: ctx.collectGroupText([this](const QString &t) { picName_ = t; }); break;
        case C_picsource: ctx.collectGroupText([this](const QString &t) { picSource_ = t; }); break;
        case C_wpfldinst: ctx.collectFieldInstruction(); break;
        case C_native:
            ctx.collectGroupBytes([this, &ctx](const QByteArray &b) { nativeObject(ctx, b); });
            break;
        default: break;
        }
    }

    // Splits the trimmed instruction at its first space into an upper-cased word and a trimmed
    // rest; " uebertrag Width:5" gives "UEBERTRAG" and "Width:5". Setting dropResult tells the
    // reader to drop the field's result text; returning false leaves the field to the reader.
    bool onField(RtfReadContext &, const QString &instruction, TextObject &out, bool &dropResult) override {
        const QString instr = instruction.trimmed();
        const int sp = instr.indexOf(QChar(u' '));
        const QString word = (sp < 0 ? instr : instr.left(sp)).toUpper();
        const QString rest = sp < 0 ? QString() : instr.mid(sp + 1).trimmed();
        if (word == u"WPTOOLSOBJ") {
            TextObject o;
            applyObjectParameters(rest, o);
            out = o;
            dropResult = true;
            return true;
        }
        // kind is set again after the list has been applied, so a Type key cannot change it; pair
        // is forced to Single, and the name is the upper-cased word.
        if (word == u"UEBERTRAG" || word == u"VORTRAG" || word == u"DATEINAME") {
            TextObject o;
            o.kind = ObjKind::wpobjTextObject;
            applyObjectParameters(rest, o);
            o.kind = ObjKind::wpobjTextObject;
            o.pair = PairMode::Single;
            o.name = word;
            out = o;
            dropResult = true;
            return true;
        }
        return false;
    }

    // Runs for every object the reader builds, so pending destination texts go to the first object
    // built after them.
    void onObjectBuilt(RtfReadContext &, TextObject &o) override { takePending(o); }

    // Writes the process-wide bins rather than the document's print fields; bins of 0 give
    // "\binfsxn0\binsxn0".
    void writeHeader(QByteArray &out, const Document &) override {
        appendNum(out, "binfsxn", binfsxn);
        appendNum(out, "binsxn", binsxn);
    }

    // Each non-empty field gets its own \* group, which RTF readers that do not know the word
    // skip.
    void writeBeforePicture(QByteArray &out, const TextObject &o) override {
        if (!o.fileExt.isEmpty()) { out += "{\\*\\wpzorvifileext{"; appendRtfDestText(out, o.fileExt); out += "}}"; }
        if (!o.streamName.isEmpty()) { out += "{\\*\\wpzorvistreamname{"; appendRtfDestText(out, o.streamName); out += "}}"; }
        if (!o.name.isEmpty()) { out += "{\\*\\wppicname{"; appendRtfDestText(out, o.name); out += "}}"; }
        if (!o.source.isEmpty()) { out += "{\\*\\wppicsource{"; appendRtfDestText(out, o.source); out += "}}"; }
    }

    // Returning false leaves merge fields, hyperlinks, bookmarks and images to the caller. A
    // horizontal line writes only its non-zero c, o and w values and always its height, so reading
    // it back goes through the \wphzlinetw case. Text objects that are not Single fall through to
    // the generic field.
    bool writeObject(QByteArray &out, const TextObject &o) override {
        switch (o.kind) {
        case ObjKind::wpobjHorizontalLine:
            if (o.IParam != 0) appendNum(out, "wphzlinc", o.IParam);
            if (o.CParam != 0) appendNum(out, "wphzlino", o.CParam);
            if (o.Width != 0) appendNum(out, "wphzlinw", o.Width);
            appendNum(out, "wphzlinetw", o.Height);
            return true;
        case ObjKind::wpobjTextObject:
            if (o.pair != PairMode::Single) break;
            out += "{\\field{\\*\\fldinst{";
            appendRtfDestText(out, o.source.isEmpty() ? o.name : o.name + QChar(u' ') + o.source);
            out += "}}{\\*\\fldrslt{";
            appendRtfDestText(out, o.params);
            out += "}}}";
            return true;
        case ObjKind::wpobjMergeField:
        case ObjKind::wpobjHyperlink:
        case ObjKind::wpobjBookmark:
        case ObjKind::wpobjImage:
            return false;
        default:
            break;
        }
        out += "{\\field{\\*\\wpfldinst{WPTOOLSOBJ ";
        appendRtfDestText(out, objectParameterList(o));
        out += "}}}";
        return true;
    }

private:
    void resetPending() {
        ruleC_ = ruleO_ = ruleW_ = 0;
        fileExt_.clear();
        streamName_.clear();
        picName_.clear();
        picSource_.clear();
    }

    // Name and source are replaced only when text was collected for them, but fileExt and
    // streamName are always assigned, possibly empty. All four pending texts are cleared
    // afterwards, so each applies to one object.
    void takePending(TextObject &o) {
        // The extension from the last full stop on, unless a path separator follows it.
        const int dot = fileExt_.lastIndexOf(QChar(u'.'));
        const int sep = std::max(fileExt_.lastIndexOf(QChar(u'\\')), fileExt_.lastIndexOf(QChar(u':')));
        QString ext;
        // "C:\Bilder\Logo.PNG" gives ".png"; in "C:\v1.2\bild" the last dot comes before the last
        // backslash, so the extension is empty. Only ASCII A to Z are lowered.
        if (dot >= 0 && dot > sep) {
            ext = fileExt_.mid(dot);
            for (QChar &c : ext)
                if (c >= QChar(u'A') && c <= QChar(u'Z')) c = QChar(c.unicode() + 32);
        }
        o.fileExt = ext;
        o.streamName = streamName_;
        if (!picName_.isEmpty()) o.name = picName_;
        if (!picSource_.isEmpty()) o.source = picSource_;
        fileExt_.clear();
        streamName_.clear();
        picName_.clear();
        picSource_.clear();
    }

    // Old native object: marker 3601, 16-bit length L, class name of L-1 bytes.
    void nativeObject(RtfReadContext &ctx, const QByteArray &b) {
        // The length word is little-endian and must lie between 1 and 99, and the buffer must hold
        // 4 + len bytes; len 16 reads a 15-byte class name starting at offset 4.
        if (b.size() < 4 || uchar(b[0]) != 0x11 || uchar(b[1]) != 0x0E) return;
        const int len = uchar(b[2]) | (uchar(b[3]) << 8);
        if (len >= 100 || len < 1 || b.size() < 4 + len) return;
        const QString cls = QString::fromLatin1(b.constData() + 4, len - 1);
        TextObject o;
        if (!makeLineObject(cls, 0, 0, o)) return;  // other native objects are not ours to read
        o.Width = 0;
        o.Height = 0;
        takePending(o);
        ctx.insertObject(o);
    }

    // Pending rule values from the latest \wphzlinc, \wphzlino and \wphzlinw, consumed by the next
    // rule word.
    int32_t ruleC_ = 0, ruleO_ = 0, ruleW_ = 0;
    QString fileExt_, streamName_, picName_, picSource_;
};

}  // namespace

// One instance serves every reader and writer, so its pending state is shared; beginRead and
// endRead clear it.
RtfExtension &suiteDialect() {
    static SuiteDialect d;
    return d;
}

std::vector<RtfExtension *> defaultRtfExtensions() { return {&suiteDialect()}; }

// Each UTF-16 unit maps to one code page 1252 byte, and '?' replaces units with no byte. Backslash
// and braces are escaped, bytes below 32 become \'hh, and all other bytes go out raw: a tab
// becomes "\'09" and "{a}" becomes "\{a\}".
void appendRtfDestText(QByteArray &out, const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    for (QChar qc : text) {
        int b = cp1252Byte(qc.unicode());
        if (b < 0) b = '?';
        if (b == '\\' || b == '{' || b == '}') { out += '\\'; out += char(b); }
        else if (b < 32) { out += "\\'"; out += hex[b >> 4]; out += hex[b & 15]; }
        else out += char(b);
    }
}

// Type, Width, Height and Wrap are always written, and the other keys only when they differ from
// empty or zero. The name goes in quotes, and source and params go in [[ ]] so they may contain
// ';'. A named object gives, for example, "Type:k;Name:\"X\";Width:-1;Height:300;Wrap:0;".
QString objectParameterList(const TextObject &o) {
    QString s = QStringLiteral("Type:%1;").arg(int(o.kind));
    if (!o.name.isEmpty()) s += QStringLiteral("Name:\"%1\";").arg(o.name);
    if (o.pair != PairMode::Single) s += QStringLiteral("Mode:%1;").arg(int(o.pair));
    if (o.IParam != 0) s += QStringLiteral("IParam:%1;").arg(o.IParam);
    if (o.CParam != 0) s += QStringLiteral("CParam:%1;").arg(o.CParam);
    if (!o.source.isEmpty()) s += QStringLiteral("Source:[[%1]];").arg(o.source);
    if (!o.params.isEmpty()) s += QStringLiteral("Params:[[%1]];").arg(o.params);
    s += QStringLiteral("Width:%1;Height:%2;Wrap:%3;").arg(o.Width).arg(o.Height).arg(o.wrap);
    return s;
}

// Keys match without case, and unknown keys are skipped. A value is either quoted up to the next
// '"', or bracketed up to "]]", or runs up to the next ';'; an unclosed value takes the rest of
// the list. "Type:3; Name:\"A;B\";Width:x;" gives the name "A;B" and Width 0, because a non-number
// turns into 0 for integer keys.
void applyObjectParameters(const QString &list, TextObject &o) {
    int i = 0;
    const int n = int(list.size());
    while (i < n) {
        while (i < n && (list[i] == QChar(u' ') || list[i] == QChar(u';'))) ++i;
        const int colon = list.indexOf(QChar(u':'), i);
        if (colon < 0) break;
        const QString key = list.mid(i, colon - i).trimmed();
        int v = colon + 1;
        QString value;
        if (v < n && list[v] == QChar(u'"')) {
            const int q = list.indexOf(QChar(u'"'), v + 1);
            value = list.mid(v + 1, (q < 0 ? n : q) - v - 1);
            i = q < 0 ? n : q + 1;
        } else if (list.mid(v, 2) == u"[[") {
            const int q = list.indexOf(QStringLiteral("]]"), v + 2);
            value = list.mid(v + 2, (q < 0 ? n : q) - v - 2);
            i = q < 0 ? n : q + 2;
        } else {
            const int q = list.indexOf(QChar(u';'), v);
            value = list.mid(v, (q < 0 ? n : q) - v);
            i = q < 0 ? n : q;
        }
        if (i < n && list[i] == QChar(u';')) ++i;
        bool ok = false;
        const qlonglong num = value.trimmed().toLongLong(&ok);
        const int32_t iv = ok ? int32_t(std::clamp<qlonglong>(num, INT32_MIN, INT32_MAX)) : 0;
        if (key.compare(u"Type", Qt::CaseInsensitive) == 0) {
            // Type is accepted only below kObjKindCount, and Mode only from 0 to 2; other values
            // leave the field as it was.
            if (ok && num >= 0 && num < kObjKindCount) o.kind = ObjKind(num);
        } else if (key.compare(u"Name", Qt::CaseInsensitive) == 0) o.name = value;
        else if (key.compare(u"Mode", Qt::CaseInsensitive) == 0) { if (ok && num >= 0 && num <= 2) o.pair = PairMode(num); }
        else if (key.compare(u"IParam", Qt::CaseInsensitive) == 0) o.IParam = iv;
        else if (key.compare(u"CParam", Qt::CaseInsensitive) == 0) o.CParam = iv;
        else if (key.compare(u"Source", Qt::CaseInsensitive) == 0) o.source = value;
        else if (key.compare(u"Params", Qt::CaseInsensitive) == 0) o.params = value;
        else if (key.compare(u"Width", Qt::CaseInsensitive) == 0) o.Width = iv;
        else if (key.compare(u"Height", Qt::CaseInsensitive) == 0) o.Height = iv;
        else if (key.compare(u"Wrap", Qt::CaseInsensitive) == 0) o.wrap = iv;
    }
}

// The paragraph is left unchanged when makeLineObject does not know the class name.
bool insertLineObject(Paragraph &p, int pos, int attr, const QString &className, int32_t w, int32_t h) {
    TextObject o;
    if (!makeLineObject(className, w, h, o)) return false;
    p.insertObject(pos, o, attr);
    return true;
}

}  // namespace doc
