/*
 * Serialises a Document into RTF bytes, with RtfExtension objects adding their own header groups,
 * pictures and objects. Writer::run first walks every story to give each used font and colour a
 * table number, then sizes a single OutBuf for the whole output and writes, in order, the header
 * tables, the extension headers, the page setup, the document variables, the headers and footers,
 * and finally the body. The delim_ flag is shared by every emitting method: it is true whenever
 * the last thing written was a control word, so that following text gets a separating space.
 * Character and paragraph formatting is built once per attribute index and cached.
 */
#include "platform/doc/rtfwriter.h"

#include "platform/doc/rtfcodepage.h"

#include <QHash>

#include <charconv>
#include <cstring>
#include <string>

namespace doc {

namespace {

// Output buffer with inline appends; the writer makes millions of tiny ones.
class OutBuf {
public:
    // Keeps what is already written and points p_ at the resized storage, which is at least 64
    // bytes.
    void reserve(qsizetype n) {
        ba_.resize(std::max<qsizetype>(n, 64));
        p_ = ba_.data();
        cap_ = ba_.size();
    }
    void append(const char *s, qsizetype n) {
        if (len_ + n > cap_) grow(n);
        std::memcpy(p_ + len_, s, size_t(n));
        len_ += n;
    }
    // Callers must not keep p_-based pointers across an append, because grow() can move the
    // storage.
    OutBuf &operator+=(char c) {
        if (len_ + 1 > cap_) grow(1);
        p_[len_++] = c;
        return *this;
    }
    OutBuf &operator+=(const char *s) { append(s, qsizetype(std::strlen(s))); return *this; }
    OutBuf &operator+=(const QByteArray &b) { append(b.constData(), b.size()); return *this; }
    void append(const QByteArray &b) { append(b.constData(), b.size()); }
    bool isEmpty() const { return len_ == 0; }
    // Precondition: the buffer is not empty.
    char back() const { return p_[len_ - 1]; }
    qsizetype size() const { return len_; }
    QByteArray mid(qsizetype from) const { return QByteArray(p_ + from, len_ - from); }
    // Only shortens the logical length; capacity stays, so later appends overwrite the dropped
    // bytes.
    void truncate(qsizetype n) { len_ = std::min(len_, n); }
    // Cuts ba_ to the written length, hands it out and resets the buffer to empty, so later
    // appends start again from zero capacity.
    QByteArray take() {
        ba_.truncate(len_);
        QByteArray r = std::move(ba_);
        ba_ = QByteArray();
        p_ = nullptr;
        len_ = cap_ = 0;
        return r;
    }

private:
    void grow(qsizetype n) {
        // Doubles the capacity, or adds the request plus 1024 bytes if that is larger; 100 bytes
        // held and 50 more asked for gives max(200, 1174) = 1174.
        ba_.resize(std::max(cap_ * 2, len_ + n + 1024));
        p_ = ba_.data();
        cap_ = ba_.size();
    }
    QByteArray ba_;
    char *p_ = nullptr;
    qsizetype len_ = 0, cap_ = 0;
};

// Writes one Document; run() must be called once, because the caches and the font and colour
// tables are sized and filled there.
class Writer {
public:
    Writer(const Document &d, const RtfWriteOptions &o) : d_(d), opt_(o) {}
    QByteArray run();

private:
    void collect(const Story &s);
    void useChar(int idx);
    // Colour numbers start at 1 because entry 0 of the colour table is the empty "auto" entry; the
    // first colour seen gets 1, the next new one 2, and repeats keep their number.
    void useColor(int32_t c) {
        if (c != kNoColor && !colorIdx_.contains(c)) { colorIdx_.insert(c, int(colors_.size()) + 1); colors_.push_back(c); }
    }
    // Both kNoColor and a colour never passed to useColor map to 0, the auto colour.
    int colorNum(int32_t c) const { return c == kNoColor ? 0 : colorIdx_.value(c, 0); }
    // Sets delim_, so the next printable text is preceded by a space that ends the control word.
    void word(const char *w) { out_ += '\\'; out_ += w; delim_ = true; }
    void word(const char *w, int64_t n) {
        out_ += '\\';
        out_ += w;
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        out_.append(buf, qsizetype(r.ptr - buf));
        delim_ = true;
    }
    // Clears delim_: the literal ends in a brace or in a symbol that already ends any control
    // word.
    void raw(const char *s) { out_ += s; delim_ = false; }
    void destText(const QString &t) {
        QByteArray b;
        appendRtfDestText(b, t);
        out_.append(b);
    }
    void append(const QByteArray &b) { out_.append(b); }
    const QByteArray &charBytes(int idx);
    const QByteArray &parBytes(int idx);
    void border(const BorderLine &b);
    void story(const Story &s);
    void paragraph(const Paragraph &p, bool inTable, const char *end);
    void text(const Paragraph &p, int from, int to, int charset);
    void object(const TextObject &o, std::vector<ObjKind> &open);
    void table(const Table &t);

    const Document &d_;
    const RtfWriteOptions &opt_;
    OutBuf out_;  // reserved for the whole output: appends rarely move it
    // True right after a control word; text() then writes one space before printable ASCII so
    // that, for example, "\b" followed by "old" does not become "\bold".
    bool delim_ = false;
    // The index in this vector is the font number written as \fN; one entry per distinct name and
    // charset pair.
    std::vector<std::pair<QString, int>> fonts_;  // name, charset
    std::vector<int> charFont_;                  // char attr -> font number, -1 unseen
    std::vector<int32_t> colors_;
    QHash<int32_t, int> colorIdx_;
    // Each cache has a parallel flag vector because empty bytes are a valid cached result, such as
    // paragraph formatting with nothing set.
    std::vector<QByteArray> charCache_;
    std::vector<bool> charCached_;
    std::vector<QByteArray> parCache_;
    std::vector<bool> parCached_;
    // Marks ParAttr indices whose colours collect() has already registered, so each one is looked
    // at once.
    std::vector<bool> parSeen_;
};

// A generous estimate of the output, so that the buffer never moves: growing
// a buffer of tens of megabytes costs more than the writing itself.
size_t estimateSize(const Story &s) {
    // Paragraph cost is 64 bytes plus 3 per character and 48 per run; a picture costs 256 bytes
    // plus two hex digits per byte plus one byte in 32, which covers the CRLF after every 64 data
    // bytes.
    size_t n = 0;
    auto par = [&](const Paragraph &p) {
        n += 64 + size_t(p.text.size()) * 3 + p.runs.size() * 48;
        for (const auto &o : p.objects) n += 256 + size_t(o.picture.data.size()) * 2 + size_t(o.picture.data.size()) / 32;
    };
    for (const Block &b : s) {
        if (const auto *p = std::get_if<Paragraph>(&b)) { par(*p); continue; }
        for (const Row &row : std::get<Table>(b).rows) {
            n += 96;
            for (const Cell &c : row.cells) {
                n += 240;
                for (const Paragraph &p : c.pars) par(p);
            }
        }
    }
    return n;
}

// Gives a character attribute a font number the first time it is met; out-of-range or already
// numbered indices return at once. Its text and background colours are registered at the same
// time.
void Writer::useChar(int idx) {
    if (idx < 0 || idx >= int(charFont_.size()) || charFont_[size_t(idx)] >= 0) return;
    const CharAttr &a = d_.charAttrs[idx];
    int f = -1;
    // A linear search is enough because documents use few distinct fonts; a match needs both name
    // and charset, so one face in two charsets gives two fonts.
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].first == a.font && fonts_[i].second == a.charset) { f = int(i); break; }
    if (f < 0) { f = int(fonts_.size()); fonts_.emplace_back(a.font, a.charset); }
    charFont_[size_t(idx)] = f;
    useColor(a.color);
    useColor(a.background);
}

// Registers every font and colour a story uses; it must run before the font and colour tables are
// written, because those tables cannot change afterwards.
void Writer::collect(const Story &s) {
    auto par = [&](const Paragraph &p) {
        for (const Run &r : p.runs) useChar(r.attr);
        if (p.parAttr >= 0 && p.parAttr < int(parSeen_.size()) && !parSeen_[size_t(p.parAttr)]) {
            parSeen_[size_t(p.parAttr)] = true;
            const ParAttr &a = d_.parAttrs[p.parAttr];
            for (const BorderLine *b : {&a.borders.left, &a.borders.top, &a.borders.right, &a.borders.bottom})
                if (b->isSet()) useColor(b->color);
            useColor(a.shadingColor);
        }
    };
    for (const Block &b : s) {
        if (const auto *p = std::get_if<Paragraph>(&b)) { par(*p); continue; }
        for (const Row &row : std::get<Table>(b).rows)
            for (const Cell &c : row.cells) {
                useColor(c.attr.background);
                useColor(c.attr.foreground);
                for (const BorderLine *bl : {&c.attr.borders.left, &c.attr.borders.top, &c.attr.borders.right, &c.attr.borders.bottom})
                    if (bl->isSet()) useColor(bl->color);
                for (const Paragraph &p : c.pars) par(p);
            }
    }
}

// An out-of-range index falls back to attribute 0. The bytes start with \plain, so each run resets
// character formatting and lists only what it sets instead of undoing the previous run.
const QByteArray &Writer::charBytes(int idx) {
    if (idx < 0 || idx >= int(charCache_.size())) idx = 0;
    if (charCached_[size_t(idx)]) return charCache_[size_t(idx)];
    // Fills charFont_ for this index if it has no font number yet, so the \f number below is never
    // -1.
    useChar(idx);
    const CharAttr &a = d_.charAttrs[idx];
    QByteArray b = "\\plain\\f" + QByteArray::number(charFont_[size_t(idx)]) + "\\fs" + QByteArray::number(a.sizeHalfPt);
    static const std::pair<uint32_t, const char *> styles[] = {
        {StyleBold, "\\b"}, {StyleItalic, "\\i"}, {StyleUnderline, "\\ul"}, {StyleDoubleUnderline, "\\uldb"},
        {StyleDottedUnderline, "\\uld"}, {StyleStrikeOut, "\\strike"}, {StyleSuperscript, "\\super"},
        {StyleSubscript, "\\sub"}, {StyleCaps, "\\caps"}, {StyleSmallCaps, "\\scaps"}, {StyleHidden, "\\v"},
        {StyleProtected, "\\protect"}, {StyleHyphenMark, "\\sdhyph"}};
    for (const auto &s : styles)
        if (a.styles & s.first) b += s.second;
    // Only colours that are set get a word; an unregistered colour would come out as 0, the auto
    // colour.
    if (a.color != kNoColor) b += "\\cf" + QByteArray::number(colorNum(a.color));
    if (a.background != kNoColor) b += "\\chcbpat" + QByteArray::number(colorNum(a.background));
    charCache_[size_t(idx)] = b;
    charCached_[size_t(idx)] = true;
    return charCache_[size_t(idx)];
}

// Emits the line style, width, colour and spacing words that follow a border-side word such as
// \brdrt; a style outside 0..4 is written as a single line.
void Writer::border(const BorderLine &b) {
    static const char *styles[] = {"brdrs", "brdrdb", "brdrdot", "brdrdash", "brdrth"};
    word(styles[b.style >= 0 && b.style <= 4 ? b.style : 0]);
    word("brdrw", b.width);
    if (b.color != kNoColor) word("brdrcf", colorNum(b.color));
    if (b.space != 0) word("brsp", b.space);
}

// Builds the bytes by writing through word() into out_ at its current end, copying them out and
// cutting out_ back, so it reuses word()'s number formatting without leaving anything behind. The
// result always starts with a backslash, so nothing needs to separate it from the preceding \pard.
const QByteArray &Writer::parBytes(int idx) {
    if (idx < 0 || idx >= int(parCache_.size())) idx = 0;
    if (parCached_[size_t(idx)]) return parCache_[size_t(idx)];
    const ParAttr &a = d_.parAttrs[idx];
    const qsizetype start = out_.size();
    switch (a.align) {
    case Align::Center: word("qc"); break;
    case Align::Right: word("qr"); break;
    case Align::Justify: word("qj"); break;
    default: break;
    }
    if (a.leftIndent) word("li", a.leftIndent);
    if (a.rightIndent) word("ri", a.rightIndent);
    if (a.firstIndent) word("fi", a.firstIndent);
    if (a.spaceBefore) word("sb", a.spaceBefore);
    if (a.spaceAfter) word("sa", a.spaceAfter);
    // \slmult 1 makes \sl a multiple of single spacing, 0 an exact or minimum value.
    if (a.lineSpacing) { word("sl", a.lineSpacing); word("slmult", a.lineSpacingMultiple ? 1 : 0); }
    // For each stop, the kind and leader words come before \tx or \tb, since they apply to the
    // next stop position; a left stop writes no kind word.
    for (const TabStop &t : a.tabs) {
        if (t.kind == TabKind::Right) word("tqr");
        else if (t.kind == TabKind::Center) word("tqc");
        else if (t.kind == TabKind::Decimal) word("tqdec");
        static const char *fills[] = {nullptr, "tldot", "tlhyph", "tlul", "tlth", "tleq"};
        // Index 0 is None and has no word; the bound check keeps unknown fill values from reading
        // past the table.
        if (t.fill != TabFill::None && int(t.fill) <= 5) word(fills[int(t.fill)]);
        word(t.kind == TabKind::Bar ? "tb" : "tx", t.pos);
    }
    if (a.borders.top.isSet()) { word("brdrt"); border(a.borders.top); }
    if (a.borders.bottom.isSet()) { word("brdrb"); border(a.borders.bottom); }
    if (a.borders.left.isSet()) { word("brdrl"); border(a.borders.left); }
    if (a.borders.right.isSet()) { word("brdrr"); border(a.borders.right); }
    if (a.shading) word("shading", a.shading);
    if (a.shadingColor != kNoColor) word("cbpat", colorNum(a.shadingColor));
    if (a.pageBreakBefore) word("pagebb");
    if (a.keepTogether) word("keep");
    if (a.keepWithNext) word("keepn");
    parCache_[size_t(idx)] = out_.mid(start);
    out_.truncate(start);
    parCached_[size_t(idx)] = true;
    return parCache_[size_t(idx)];
}

void Writer::text(const Paragraph &p, int from, int to, int charset) {
    static const char hex[] = "0123456789abcdef";
    const QChar *s = p.text.constData();
    for (int i = from; i < to; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}') { out_ += '\\'; out_ += char(c); delim_ = false; continue; }
            if (delim_) { out_ += ' '; delim_ = false; }
            out_ += char(c);
            continue;
        }
        switch (c) {
        case u'\t': word("tab"); continue;
        case u'\n': word("line"); continue;
        case u'\f': word("page"); continue;
        case 0x00A0: raw("\\~"); continue;
        case 0x00AD: raw("\\-"); continue;
        case 0x2011: raw("\\_"); continue;
        default: break;
        }
        // Controls other than tab, newline and form feed are dropped.
        if (c < 0x20) continue;  // other control characters carry nothing
        int b = -1;
        if (charset == 2 && c >= 0xF020 && c <= 0xF0FF) b = c - 0xF000;
        else if (charset != 2) b = cp1252Byte(c);
        if (b >= 0x80) {
            out_ += "\\'";
            out_ += hex[b >> 4];
            out_ += hex[b & 15];
            delim_ = false;
            continue;
        }
        word("u", int16_t(c));
        out_ += '?';
        delim_ = false;
    }
}

// Open merge fields and hyperlinks are pushed onto `open` and closed by "}}}", which ends the
// inner result group, \fldrslt and \field. Bookmarks are written as start and end destinations and
// never enter `open`.
void Writer::object(const TextObject &o, std::vector<ObjKind> &open) {
    if (o.pair == PairMode::Close &&
        (o.kind == ObjKind::wpobjMergeField || o.kind == ObjKind::wpobjHyperlink || o.kind == ObjKind::wpobjBookmark)) {
        if (o.kind == ObjKind::wpobjBookmark) {
            raw("{\\*\\bkmkend ");
            destText(o.name);
            raw("}");
            return;
        }
        // Close the innermost open field of this kind.
        if (!open.empty() && open.back() == o.kind) {
            open.pop_back();
            raw("}}}");
        }
        return;
    }
    if (o.pair == PairMode::Open) {
        if (o.kind == ObjKind::wpobjBookmark) {
            raw("{\\*\\bkmkstart ");
            destText(o.name);
            raw("}");
            return;
        }
        if (o.kind == ObjKind::wpobjMergeField) {
            raw("{\\field{\\*\\fldinst{MERGEFIELD ");
            destText(o.name);
            raw("}}{\\fldrslt{");
            open.push_back(o.kind);
            return;
        }
        if (o.kind == ObjKind::wpobjHyperlink) {
            raw("{\\field{\\*\\fldinst{HYPERLINK \"");
            destText(o.source);
            raw("\"}}{\\fldrslt{");
            open.push_back(o.kind);
            return;
        }
    }
    // Every extension may add bytes in front of the picture, in the order of opt_.extensions.
    if (o.kind == ObjKind::wpobjImage && o.pair == PairMode::Single && o.picture.type != PictureType::None) {
        for (RtfExtension *x : opt_.extensions) {
            QByteArray b;
            x->writeBeforePicture(b, o);
            append(b);
        }
        raw("{\\pict");
        const Picture &pic = o.picture;
        switch (pic.type) {
        case PictureType::Jpeg: word("jpegblip"); break;
        case PictureType::Png: word("pngblip"); break;
        // The numbers are the format arguments of these words, as in \wmetafile8.
        case PictureType::Dib: word("dibitmap", 0); break;
        case PictureType::Wmf: word("wmetafile", 8); break;
        case PictureType::Emf: word("emfblip"); break;
        default: word("pngblip"); break;
        }
        word("picw", pic.pixelWidth);
        word("pich", pic.pixelHeight);
        word("picwgoal", pic.goalWidth);
        word("pichgoal", pic.goalHeight);
        if (pic.scaleX != 100) word("picscalex", pic.scaleX);
        if (pic.scaleY != 100) word("picscaley", pic.scaleY);
        out_ += "\r\n";
        const QByteArray h = pic.data.toHex();
        // Hex is written in lines of 128 digits (64 bytes), which readers ignore inside \pict. For
        // example, 200 bytes give 400 digits and lines of 128, 128, 128 and 16.
        for (qsizetype i = 0; i < h.size(); i += 128) {
            out_.append(h.constData() + i, std::min<qsizetype>(128, h.size() - i));
            out_ += "\r\n";
        }
        raw("}");
        return;
    }
    // Any other object goes to the first extension whose writeObject returns true. If none does,
    // nothing is written for it.
    for (RtfExtension *x : opt_.extensions) {
        QByteArray b;
        if (x->writeObject(b, o)) {
            append(b);
            // If the extension's bytes end in a letter or digit, they may end a control word, so
            // the next text must be separated.
            delim_ = !out_.isEmpty() && QChar(out_.back()).isLetterOrNumber();
            return;
        }
    }
}

// Writes one paragraph, ending it with the control word `end`, which is "par" or "cell" inside
// tables. \pard resets the paragraph formatting, so only the formatting of this paragraph's own
// attribute applies.
void Writer::paragraph(const Paragraph &p, bool inTable, const char *end) {
    raw("\\pard");
    delim_ = true;
    if (inTable) word("intbl");
    const QByteArray &pb = parBytes(p.parAttr);
    if (!pb.isEmpty()) { out_ += pb; delim_ = true; }
    const int len = p.length();
    std::vector<ObjKind> open;
    // An empty paragraph still gets the character formatting of its first run, so its paragraph
    // mark has that font and size.
    if (len == 0) {
        out_ += charBytes(p.runs.front().attr);
        delim_ = true;
    }
    int obj = 0;
    // Run r covers [start, next run's start), and the last run ends at len. Runs starting at or
    // past the next one cover nothing and are skipped.
    for (size_t r = 0; r < p.runs.size() && len > 0; ++r) {
        const int from = p.runs[r].start;
        const int to = r + 1 < p.runs.size() ? p.runs[r + 1].start : len;
        if (from >= to) continue;
        out_ += charBytes(p.runs[r].attr);
        delim_ = true;
        const int cs = d_.charAttrs[p.runs[r].attr].charset;
        int seg = from;
        for (int i = from; i < to; ++i) {
            // The nth object character in the text stands for p.objects[n]; the character itself
            // is never written, and one with no matching object writes nothing.
            if (!isObjectChar(p.text[i])) continue;
            text(p, seg, i, cs);
            if (size_t(obj) < p.objects.size()) object(p.objects[size_t(obj)], open);
            ++obj;
            seg = i + 1;
        }
        text(p, seg, to, cs);
    }
    // Fields still open at the end of the paragraph are closed here so that groups never span
    // paragraphs.
    while (!open.empty()) { open.pop_back(); raw("}}}"); }
    word(end);
}

void Writer::table(const Table &t) {
    // The text width is held at least 1 so percentage and equal-share widths stay defined.
    const int tw = std::max(1, d_.page.textWidth());
    bool first = true;
    for (const Row &row : t.rows) {
        // Rows with no cells write nothing, not even \trowd; the table name goes into the first
        // row that is written.
        if (row.cells.empty()) continue;
        word("trowd");
        word("trgaph", row.gap);
        word("trleft", row.left);
        if (row.height) word("trrh", row.height);
        if (row.headerRow) word("trhdr");
        if (row.keep) word("trkeep");
        if (first && !t.name.isEmpty()) {
            raw("{\\*\\sdtblname ");
            destText(t.name);
            raw("}");
        }
        first = false;
        int right = row.left;
        for (const Cell &c : row.cells) {
            const CellAttr &a = c.attr;
            if (a.valign == VAlign::Center) word("clvertalc");
            else if (a.valign == VAlign::Bottom) word("clvertalb");
            if (a.borders.top.isSet()) { word("clbrdrt"); border(a.borders.top); }
            if (a.borders.left.isSet()) { word("clbrdrl"); border(a.borders.left); }
            if (a.borders.bottom.isSet()) { word("clbrdrb"); border(a.borders.bottom); }
            if (a.borders.right.isSet()) { word("clbrdrr"); border(a.borders.right); }
            if (a.background != kNoColor) word("clcbpat", colorNum(a.background));
            if (a.foreground != kNoColor) word("clcfpat", colorNum(a.foreground));
            if (a.shading) word("clshdng", a.shading);
            if (a.protectedCell) word("sdclprot");
            if (a.widthPct > 0) word("sdclwpct", a.widthPct);  // other readers go by \\cellx
            // \clftsWidth3 states that \clwWidth is given in twips.
            if (a.widthTw > 0) { word("clftsWidth", 3); word("clwWidth", a.widthTw); }
            // Widths come from twips first, then from hundredths of a percent of the text width,
            // then from an equal share. For example, with tw = 9000, widthPct 2500 gives 2250, and
            // three unsized cells get 3000 each; the 64-bit product keeps widthPct * tw from
            // overflowing.
            const int w = a.widthTw > 0 ? a.widthTw
                          : a.widthPct > 0 ? int(int64_t(a.widthPct) * tw / 10000)
                                           : tw / int(row.cells.size());
            // \cellx is the cumulative right edge from row.left: left 0 and three cells of 3000
            // give 3000, 6000 and 9000.
            right += w;
            word("cellx", right);
        }
        out_ += "\r\n";
        delim_ = false;
        for (const Cell &c : row.cells) {
            // Within a cell every paragraph but the last ends in \par; the last ends in \cell.
            for (size_t i = 0; i < c.pars.size(); ++i) paragraph(c.pars[i], true, i + 1 < c.pars.size() ? "par" : "cell");
        }
        word("row");
        out_ += "\r\n";
        delim_ = false;
    }
}

void Writer::story(const Story &s) {
    for (const Block &b : s) {
        if (const auto *p = std::get_if<Paragraph>(&b)) {
            paragraph(*p, false, "par");
            out_ += "\r\n";
            delim_ = false;
        } else {
            table(std::get<Table>(b));
        }
    }
    // A table is always followed by a paragraph.
    if (!s.empty() && std::holds_alternative<Table>(s.back())) {
        paragraph(Paragraph{}, false, "par");
        out_ += "\r\n";
        delim_ = false;
    }
}

// Order matters: the caches are sized, fonts and colours are collected, the buffer is reserved,
// and only then is any output written, because the tables come first in the output.
QByteArray Writer::run() {
    charFont_.assign(size_t(d_.charAttrs.size()), -1);
    charCache_.assign(size_t(d_.charAttrs.size()), QByteArray());
    charCached_.assign(size_t(d_.charAttrs.size()), false);
    parCache_.assign(size_t(d_.parAttrs.size()), QByteArray());
    parCached_.assign(size_t(d_.parAttrs.size()), false);
    parSeen_.assign(size_t(d_.parAttrs.size()), false);
    // Attribute 0 is numbered first so that it gets font 0, the font named by \deff0.
    useChar(0);
    collect(d_.body);
    if (!opt_.bodyOnly)
        for (const auto &hf : d_.headersFooters) collect(hf.story);

    size_t estimate = 4096 + estimateSize(d_.body);
    for (const auto &hf : d_.headersFooters) estimate += estimateSize(hf.story);
    // Streams are written as base64, which is 4 bytes for every 3; the estimate then gets a
    // further quarter of margin.
    for (const auto &st : d_.streams()) estimate += 64 + size_t(st.second.size()) * 4 / 3;
    out_.reserve(qsizetype(estimate + estimate / 4));
    // With bodyOnly there is no outer group, font table, colour table, page setup, info or
    // header/footer; only the extension headers and the body are written.
    if (!opt_.bodyOnly) {
        raw("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252");
        word("deftab", d_.defaultTab);
        raw("{\\*\\generator ");
        out_ += kGeneratorMark;
        raw(";}\r\n{\\fonttbl");
        for (size_t i = 0; i < fonts_.size(); ++i) {
            append("{\\f" + QByteArray::number(qulonglong(i)) + "\\fcharset" + QByteArray::number(fonts_[i].second) + ' ');
            destText(fonts_[i].first);
            out_ += ";}";
        }
        // The ";" right after \colortbl is entry 0, the auto colour that colorNum returns 0 for.
        raw("}\r\n{\\colortbl;");
        // Colours are packed as 0xRRGGBB: 0x336699 gives \red51\green102\blue153.
        for (int32_t c : colors_)
            append("\\red" + QByteArray::number((c >> 16) & 255) + "\\green" + QByteArray::number((c >> 8) & 255) +
                   "\\blue" + QByteArray::number(c & 255) + ';');
        raw("}\r\n");
    }
    for (RtfExtension *x : opt_.extensions) {
        QByteArray b;
        x->writeHeader(b, d_);
        append(b);
        delim_ = true;
    }
    if (!opt_.bodyOnly) {
        const PageSetup &pg = d_.page;
        word("paperw", pg.paperWidth);
        word("paperh", pg.paperHeight);
        word("margl", pg.marginLeft);
        word("margr", pg.marginRight);
        word("margt", pg.marginTop);
        word("margb", pg.marginBottom);
        word("headery", pg.headerY);
        word("footery", pg.footerY);
        if (pg.landscape) word("landscape");
        if (pg.mirrorMargins) word("margmirror");
        if (pg.titlePage) word("titlepg");
        if (pg.facingPages) word("facingp");
        if (pg.printHeadFoot >= 0) word("wpprheadfoot", pg.printHeadFoot);
        out_ += "\r\n";
        delim_ = false;
        // Each stream is written as a document variable: its name as escaped text, and its content
        // as base64.
        if (!d_.streams().empty()) {
            raw("{\\info");
            for (const auto &s : d_.streams()) {
                raw("\r\n{\\*\\docvar {");
                destText(s.first);
                raw("}{");
                append(s.second.toBase64());
                raw("}}");
            }
            raw("}\r\n");
        }
        for (const auto &hf : d_.headersFooters) {
            static const char *h[] = {"{\\header", "{\\headerf", "{\\headerr", "{\\headerl"};
            static const char *f[] = {"{\\footer", "{\\footerf", "{\\footerr", "{\\footerl"};
            // The low two bits of the range choose the word: all pages, first page, right pages or
            // left pages.
            raw((hf.footer ? f : h)[int(hf.range) & 3]);
            out_ += "\r\n";
            story(hf.story);
            raw("}\r\n");
        }
    } else {
        out_ += "\r\n";
        delim_ = false;
    }
    story(d_.body);
    if (!opt_.bodyOnly) raw("}");
    return out_.take();
}

}  // namespace

// A fresh Writer per call, so no font, colour or cache state carries over between documents.
QByteArray writeRtf(const Document &d, const RtfWriteOptions &opt) {
    Writer w(d, opt);
    return w.run();
}

QString toPlainText(const Document &d) { return d.plainText(); }

}  // namespace doc
