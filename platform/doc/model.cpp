/*
 * Implements the editing, navigation and text export of the document tree. A Paragraph keeps three
 * things in step: its text, in which each object is one placeholder character; the `objects`
 * vector, in the order of those characters; and a run list that maps text positions to interned
 * character-attribute indices. Every editing method rebuilds the run list and ends in
 * normalizeRuns, so runs stay sorted, start at 0 and never repeat an attribute next to itself.
 * Document walks its body of paragraphs and tables with ParRef addresses in reading order. It
 * keeps named byte streams, flattens the body to plain text, and copies paragraphs from other
 * documents by re-interning their attributes through the hash functions defined here.
 */
#include "platform/doc/model.h"

#include <algorithm>

namespace doc {

namespace {
// Hash-combine step: the running value is shifted both ways and folded into each new value, so the
// order of mix calls changes the result (mixing a then b differs from b then a).
inline void mix(size_t &h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
// All four border fields are mixed. The colour goes through uint32_t so that a negative colour
// value is zero-extended rather than sign-extended into size_t.
void mixBorder(size_t &h, const BorderLine &b) {
    mix(h, size_t(b.width)); mix(h, size_t(b.style)); mix(h, size_t(uint32_t(b.color))); mix(h, size_t(b.space));
}
}  // namespace

// AttrTable compares items only inside one hash bucket, so attributes that compare equal must hash
// equal. Every mixed field takes part in CharAttr equality; fields left out only cause more
// collisions, not wrong matches.
size_t hashCharAttr(const CharAttr &a) {
    size_t h = qHash(a.font);
    mix(h, size_t(a.charset)); mix(h, size_t(a.sizeHalfPt)); mix(h, a.styles);
    mix(h, size_t(uint32_t(a.color))); mix(h, size_t(uint32_t(a.background)));
    return h;
}

// Hashes the numeric fields, the four flags packed into one value, every tab stop in order and the
// borders in left, top, right, bottom order. Two ParAttrs whose tabs differ only in order
// therefore hash differently, which agrees with vector equality.
size_t hashParAttr(const ParAttr &a) {
    size_t h = size_t(a.align);
    for (int v : {a.leftIndent, a.rightIndent, a.firstIndent, a.spaceBefore, a.spaceAfter, a.lineSpacing,
                  a.shading, int(a.shadingColor)})
        mix(h, size_t(uint32_t(v)));
    // Flags as bits. For example, pageBreakBefore together with keepWithNext gives 2 | 8 = 10.
    mix(h, (a.lineSpacingMultiple ? 1 : 0) | (a.pageBreakBefore ? 2 : 0) | (a.keepTogether ? 4 : 0) |
               (a.keepWithNext ? 8 : 0));
    for (const auto &t : a.tabs) { mix(h, size_t(t.pos)); mix(h, size_t(t.kind)); mix(h, size_t(t.fill)); }
    mixBorder(h, a.borders.left); mixBorder(h, a.borders.top);
    mixBorder(h, a.borders.right); mixBorder(h, a.borders.bottom);
    return h;
}

// ---- Paragraph ----

int Paragraph::attrAt(int pos) const {
    // upper_bound finds the first run starting after pos, and the run before it covers pos. With
    // runs {0,A},{5,B}: pos 4 yields A, pos 5 yields B, and any pos past the end yields the last
    // run.
    auto it = std::upper_bound(runs.begin(), runs.end(), pos, [](int p, const Run &r) { return p < r.start; });
    // Reached only when pos < runs[0].start, which means a negative pos because the first run
    // starts at 0. Needs a non-empty run list.
    if (it == runs.begin()) return runs.front().attr;
    return (it - 1)->attr;
}

// The count of object characters before pos is the index in `objects` of the object at pos. It is
// also the index at which a new object inserted at pos belongs. The scan is linear in pos and
// stops at the text end.
int Paragraph::objectIndexAt(int pos) const {
    if (objects.empty()) return 0;
    int n = 0;
    const QChar *d = text.constData();
    for (int i = 0; i < pos && i < text.size(); ++i)
        if (isObjectChar(d[i])) ++n;
    return n;
}

// Yields null for a non-object character, an out-of-range position, or an object character that
// has no matching entry in `objects`.
const TextObject *Paragraph::objectAt(int pos) const {
    if (pos < 0 || pos >= text.size() || !isObjectChar(text[pos])) return nullptr;
    const int i = objectIndexAt(pos);
    return size_t(i) < objects.size() ? &objects[size_t(i)] : nullptr;
}

// Shares the const lookup; the const_cast is sound because `this` is non-const here.
TextObject *Paragraph::objectAt(int pos) {
    return const_cast<TextObject *>(static_cast<const Paragraph *>(this)->objectAt(pos));
}

namespace {
// Runs before `from`, a run [from, to) of `attr`, the old attribute at `to`
// continuing, then the old runs from `oldTo` on shifted by `shift`.
RunList spliceRuns(const RunList &runs, int from, int attr, int to, int afterAttr,
                            int oldTo, int shift, int newLen) {
    // At most two runs are added: the inserted range and the restored attribute after it.
    RunList out;
    out.reserve(runs.size() + 2);
    for (const auto &r : runs)
        if (r.start < from) out.push_back(r);
    // Example: inserting 3 characters at 2 into "abcdef" with runs {0,A},{4,B} gives
    // {0,A},{2,X},{5,A},{7,B}. The old A continues after the insertion and B moves by 3.
    out.push_back({from, attr});
    // Written only while text follows the inserted range, so no run starts at the text end.
    if (to < newLen) out.push_back({to, afterAttr});
    // A run starting exactly at oldTo is dropped, because the {to, afterAttr} entry already
    // carries its attribute.
    for (const auto &r : runs)
        if (r.start > oldTo) out.push_back({r.start + shift, r.attr});
    return out;
}
}  // namespace

// An empty string changes nothing; positions outside the text are clamped to its ends.
void Paragraph::insertText(int pos, const QString &s, int attr) {
    if (s.isEmpty()) return;
    pos = std::clamp(pos, 0, length());
    const int n = int(s.size());
    // Read before the text changes, since it must describe the old character at pos, which ends up
    // behind the insertion.
    const int after = attrAt(pos);
    const bool wasEmpty = text.isEmpty();
    QString clean = s;
    // Object characters in the inserted text become spaces. Without this, the text would gain
    // object characters that have no entry in `objects`, and every later objectIndexAt would be
    // shifted.
    for (QChar &c : clean)
        if (isObjectChar(c)) c = QChar(u' ');
    text.insert(pos, clean);
    // A paragraph that had no text takes the new attribute as its only run; its old run attribute
    // is dropped.
    if (wasEmpty) { runs = {{0, attr}}; return; }
    runs = spliceRuns(runs, pos, attr, pos + n, after, pos, n, length());
    // An old run starting exactly at pos keeps its place behind the insertion.
    normalizeRuns();
}

// The index is taken before insertion: the number of object characters before pos is where the new
// object goes in `objects`.
void Paragraph::insertObject(int pos, const TextObject &o, int attr) {
    pos = std::clamp(pos, 0, length());
    const int idx = objectIndexAt(pos);
    // Inserts a space first so the run list is updated, then overwrites it. Passing the object
    // character itself would have insertText turn it into a space.
    insertText(pos, QStringLiteral(" "), attr);
    text[pos] = QChar(objectCharFor(o.pair));
    objects.insert(objects.begin() + idx, o);
}

// Removes characters and, in the same step, the objects whose placeholder characters lie in the
// range, so text and `objects` stay aligned.
void Paragraph::remove(int pos, int len) {
    pos = std::clamp(pos, 0, length());
    len = std::clamp(len, 0, length() - pos);
    if (len == 0) return;
    if (!objects.empty()) {
        const int first = objectIndexAt(pos);
        int count = 0;
        for (int i = pos; i < pos + len; ++i)
            if (isObjectChar(text[i])) ++count;
        // The std::min bounds keep the erase inside `objects` even when it holds fewer entries
        // than the text has object characters.
        const size_t e = std::min<size_t>(objects.size(), size_t(first + count));
        objects.erase(objects.begin() + std::min<size_t>(objects.size(), size_t(first)), objects.begin() + e);
    }
    // Both attributes are read before the text shrinks. Example: "abcdef" with runs
    // {0,A},{2,B},{4,C}, remove(1,3) leaves "aef" with runs {0,A},{1,C}, because the character at
    // 4 (C) now sits at 1.
    const int endAttr = attrAt(pos + len);
    const int startAttr = attrAt(pos);
    text.remove(pos, len);
    // When all text is gone, the attribute of the first removed character stays as the paragraph's
    // single run.
    if (text.isEmpty()) { runs = {{0, startAttr}}; return; }
    RunList out;
    for (const auto &r : runs)
        if (r.start < pos) out.push_back(r);
    // A run at pos is added only when text remains there.
    if (pos < length()) out.push_back({pos, endAttr});
    for (const auto &r : runs)
        if (r.start > pos + len) out.push_back({r.start - len, r.attr});
    runs = std::move(out);
    normalizeRuns();
}

// Rebuilds the runs so that [pos, pos+len) has attr and the text after keeps its old attribute.
// Text and objects are untouched.
void Paragraph::setAttr(int pos, int len, int attr) {
    pos = std::clamp(pos, 0, length());
    len = std::clamp(len, 0, length() - pos);
    // An empty paragraph takes attr for its single run even with len 0; this is how the attribute
    // for text typed later into it is set.
    if (length() == 0) { runs = {{0, attr}}; return; }
    if (len == 0) return;
    const int after = attrAt(pos + len);
    RunList out;
    for (const auto &r : runs)
        if (r.start < pos) out.push_back(r);
    out.push_back({pos, attr});
    if (pos + len < length()) out.push_back({pos + len, after});
    // No shift here, since the text length is unchanged. A run starting exactly at pos+len is
    // dropped because the entry pushed above repeats its attribute.
    for (const auto &r : runs)
        if (r.start > pos + len) out.push_back(r);
    runs = std::move(out);
    normalizeRuns();
}

// Restores the run-list invariants after any rebuild. An empty list becomes a single run of
// attribute 0.
void Paragraph::normalizeRuns() {
    if (runs.empty()) { runs.push_back({0, 0}); return; }
    // The sort is stable, so among runs with equal start the one added last stays last and is the
    // one kept by the next check.
    std::stable_sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.start < b.start; });
    const int len = length();
    RunList out;
    out.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run &r = runs[i];
        if (i + 1 < runs.size() && runs[i + 1].start == r.start) continue;  // later one wins
        // Runs starting at or past the end of non-empty text cover nothing and are dropped, but
        // only once a run has been kept.
        if (len > 0 && r.start >= len && !out.empty()) continue;
        // Neighbours with the same attribute merge into the earlier run.
        if (!out.empty() && out.back().attr == r.attr) continue;
        out.push_back(r);
    }
    if (out.empty()) out.push_back(runs.back());
    // Text before the first kept run takes that run's attribute. Example: {3,A},{5,B} becomes
    // {0,A},{5,B}.
    out.front().start = 0;
    runs = std::move(out);
}

// The tail gets the paragraph attribute, the text from pos, and the objects whose characters lie
// there. This paragraph keeps the head.
Paragraph Paragraph::splitOff(int pos) {
    pos = std::clamp(pos, 0, length());
    Paragraph tail;
    tail.parAttr = parAttr;
    tail.text = text.mid(pos);
    const int firstObj = objectIndexAt(pos);
    tail.objects.assign(objects.begin() + std::min<size_t>(objects.size(), size_t(firstObj)), objects.end());
    objects.resize(std::min<size_t>(objects.size(), size_t(firstObj)));
    tail.runs.clear();
    // The tail's first run is the attribute in force at pos. Later runs move back by pos; a run
    // starting exactly at pos is covered by this first entry.
    tail.runs.push_back({0, attrAt(pos)});
    for (const auto &r : runs)
        if (r.start > pos) tail.runs.push_back({r.start - pos, r.attr});
    tail.normalizeRuns();
    // Read before truncation; it is the attribute of the last character kept, or of position 0
    // when splitting at the start.
    const int endAttr = attrAt(pos > 0 ? pos - 1 : 0);
    text.truncate(pos);
    RunList keep;
    for (const auto &r : runs)
        if (r.start < pos || (pos == 0 && r.start == 0)) keep.push_back(r);
    if (keep.empty()) keep.push_back({0, endAttr});
    runs = std::move(keep);
    normalizeRuns();
    return tail;
}

// Attribute indices are copied unchanged, so both paragraphs must use the same attribute tables.
// Appending empty text changes nothing.
void Paragraph::append(const Paragraph &other) {
    const int off = length();
    if (other.text.isEmpty()) return;
    text += other.text;
    objects.insert(objects.end(), other.objects.begin(), other.objects.end());
    // When this paragraph was empty, its own run is dropped so the appended text keeps its
    // attributes from position 0. Otherwise normalizeRuns merges equal runs across the seam.
    if (off == 0) runs.clear();
    for (const auto &r : other.runs) runs.push_back({r.start + off, r.attr});
    normalizeRuns();
}

// ---- Document ----

Document::Document() { clear(); }

// The body is left with exactly one empty paragraph. The attribute tables are not reset, so
// indices already handed out stay valid after clearing.
void Document::clear() {
    body.clear();
    body.emplace_back(Paragraph{});
    headersFooters.clear();
    page = PageSetup{};
    print = PrintParams{};
    defaultTab = 709;
    streams_.clear();
}

// An exact match wins over a case-insensitive one, so with two names that differ only in case,
// each can still be reached by its exact spelling.
const QByteArray *Document::stream(const QString &name) const {
    for (const auto &s : streams_)
        if (s.first == name) return &s.second;
    for (const auto &s : streams_)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0) return &s.second;
    return nullptr;
}

// Replacing data keeps the stored name and its place. Only a name matching no entry in either pass
// is appended, which keeps insertion order.
void Document::setStream(const QString &name, const QByteArray &data) {
    for (auto &s : streams_)
        if (s.first == name) { s.second = data; return; }
    for (auto &s : streams_)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0) { s.second = data; return; }
    streams_.emplace_back(name, data);
}

// Matches without case only and removes the first match in insertion order; this may be a
// different entry than an exact-case stream later in the list.
bool Document::removeStream(const QString &name) {
    for (auto it = streams_.begin(); it != streams_.end(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) { streams_.erase(it); return true; }
    return false;
}

// Null for an index outside the body or for a paragraph block.
Table *Document::table(int block) {
    if (block < 0 || size_t(block) >= body.size()) return nullptr;
    return std::get_if<Table>(&body[size_t(block)]);
}
const Table *Document::table(int block) const {
    if (block < 0 || size_t(block) >= body.size()) return nullptr;
    return std::get_if<Table>(&body[size_t(block)]);
}

bool Document::valid(const ParRef &r) const { return paragraph(r) != nullptr; }

// A body paragraph is addressed by row < 0 and par == 0, and cell is then ignored. A table
// paragraph needs row, cell and par all in range.
const Paragraph *Document::paragraph(const ParRef &r) const {
    if (r.block < 0 || size_t(r.block) >= body.size()) return nullptr;
    const Block &b = body[size_t(r.block)];
    if (r.row < 0) {
        if (r.par != 0) return nullptr;
        return std::get_if<Paragraph>(&b);
    }
    const Table *t = std::get_if<Table>(&b);
    if (!t || size_t(r.row) >= t->rows.size()) return nullptr;
    const Row &row = t->rows[size_t(r.row)];
    if (r.cell < 0 || size_t(r.cell) >= row.cells.size()) return nullptr;
    const Cell &c = row.cells[size_t(r.cell)];
    if (r.par < 0 || size_t(r.par) >= c.pars.size()) return nullptr;
    return &c.pars[size_t(r.par)];
}

Paragraph *Document::paragraph(const ParRef &r) {
    return const_cast<Paragraph *>(static_cast<const Document *>(this)->paragraph(r));
}

namespace {
// Scans forward from `block`. A paragraph block gives its own address, and a table gives cell 0,
// paragraph 0 of its first row that has cells. Tables whose rows all lack cells are passed over.
bool firstIn(const Story &body, int block, ParRef &r) {
    for (int b = block; size_t(b) < body.size(); ++b) {
        if (std::holds_alternative<Paragraph>(body[size_t(b)])) { r = {b, -1, -1, 0}; return true; }
        const Table &t = std::get<Table>(body[size_t(b)]);
        for (size_t i = 0; i < t.rows.size(); ++i)
            if (!t.rows[i].cells.empty()) { r = {b, int(i), 0, 0}; return true; }
    }
    return false;
}
// Backward twin of firstIn: it yields the last paragraph of the last cell of the last row that has
// cells.
bool lastIn(const Story &body, int block, ParRef &r) {
    for (int b = block; b >= 0; --b) {
        if (std::holds_alternative<Paragraph>(body[size_t(b)])) { r = {b, -1, -1, 0}; return true; }
        const Table &t = std::get<Table>(body[size_t(b)]);
        for (int i = int(t.rows.size()) - 1; i >= 0; --i) {
            const Row &row = t.rows[size_t(i)];
            if (!row.cells.empty()) {
                r = {b, i, int(row.cells.size()) - 1, int(row.cells.back().pars.size()) - 1};
                return true;
            }
        }
    }
    return false;
}
}  // namespace

bool Document::first(ParRef &r) const { return firstIn(body, 0, r); }
// With an empty body, the start block is -1 and nothing is found.
bool Document::last(ParRef &r) const { return lastIn(body, int(body.size()) - 1, r); }

// Order inside a table is: next paragraph of the cell, first paragraph of the next cell, then
// first cell of the next row that has cells. After that comes the first position after the table.
// Example: from {1,0,1,0} in a 2×2 table, next gives {1,1,0,0}. At the end, false is returned and
// r is unchanged.
bool Document::next(ParRef &r) const {
    if (!valid(r)) return false;
    if (r.row >= 0) {
        const Table &t = *table(r.block);
        const Row &row = t.rows[size_t(r.row)];
        if (size_t(r.par + 1) < row.cells[size_t(r.cell)].pars.size()) { ++r.par; return true; }
        if (size_t(r.cell + 1) < row.cells.size()) { ++r.cell; r.par = 0; return true; }
        for (size_t i = size_t(r.row) + 1; i < t.rows.size(); ++i)
            if (!t.rows[i].cells.empty()) { r.row = int(i); r.cell = 0; r.par = 0; return true; }
    }
    ParRef n;
    if (firstIn(body, r.block + 1, n)) { r = n; return true; }
    return false;
}

// Mirror of next: moving back into the previous cell or row lands on its last paragraph, and
// leaving a table lands on the last position of the blocks before it.
bool Document::prev(ParRef &r) const {
    if (!valid(r)) return false;
    if (r.row >= 0) {
        const Table &t = *table(r.block);
        if (r.par > 0) { --r.par; return true; }
        if (r.cell > 0) {
            --r.cell;
            r.par = int(t.rows[size_t(r.row)].cells[size_t(r.cell)].pars.size()) - 1;
            return true;
        }
        for (int i = r.row - 1; i >= 0; --i) {
            const Row &row = t.rows[size_t(i)];
            if (!row.cells.empty()) {
                r = {r.block, i, int(row.cells.size()) - 1, int(row.cells.back().pars.size()) - 1};
                return true;
            }
        }
    }
    ParRef p;
    if (r.block > 0 && lastIn(body, r.block - 1, p)) { r = p; return true; }
    return false;
}

// Yields the first table block whose name matches without case.
int Document::findTable(const QString &name) const {
    for (size_t b = 0; b < body.size(); ++b)
        if (const Table *t = std::get_if<Table>(&body[b]); t && t->name.compare(name, Qt::CaseInsensitive) == 0)
            return int(b);
    return -1;
}

// Counts only body tables; tables inside headers and footers are not counted.
int Document::tableCount() const {
    int n = 0;
    for (const auto &b : body)
        if (std::holds_alternative<Table>(b)) ++n;
    return n;
}

namespace {
// Object placeholders and page breaks produce no text. A soft line break becomes "\r\n", the same
// separator used for paragraphs.
QString visibleText(const Paragraph &p) {
    QString s;
    s.reserve(p.text.size());
    for (QChar c : p.text) {
        if (isObjectChar(c)) continue;
        if (c == QChar(u'\n')) s += QStringLiteral("\r\n");
        else if (c == QChar(u'\f')) continue;
        else s += c;
    }
    return s;
}
}  // namespace

// Headers and footers are not included. Each table row becomes one line: cells are joined by a tab
// and the paragraphs of one cell by a space. Example: cells ["a"] and ["b","c"] give "a\tb c\r\n".
QString Document::plainText() const {
    QString out;
    for (const auto &b : body) {
        if (const auto *p = std::get_if<Paragraph>(&b)) {
            out += visibleText(*p);
            out += QStringLiteral("\r\n");
            continue;
        }
        const Table &t = std::get<Table>(b);
        for (const Row &row : t.rows) {
            for (size_t c = 0; c < row.cells.size(); ++c) {
                if (c) out += QChar(u'\t');
                const Cell &cell = row.cells[c];
                for (size_t i = 0; i < cell.pars.size(); ++i) {
                    if (i) out += QChar(u' ');
                    out += visibleText(cell.pars[i]);
                }
            }
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

// Attributes are looked up in the source tables and interned here, so equal attributes share one
// index in this document. An out-of-range source index falls back to entry 0 through AttrTable's
// operator[]. Objects are copied as they are.
Paragraph Document::importParagraph(const Document &from, const Paragraph &p) {
    if (&from == this) return p;
    Paragraph q = p;
    q.parAttr = parAttrs.intern(from.parAttrs[p.parAttr]);
    for (auto &r : q.runs) r.attr = charAttrs.intern(from.charAttrs[r.attr]);
    return q;
}

// Tables are copied whole, and only their cell paragraphs are re-mapped; cell, row and table
// attributes are not interned and go over unchanged.
Story Document::importStory(const Document &from, const Story &s) {
    Story out;
    out.reserve(s.size());
    for (const auto &b : s) {
        if (const auto *p = std::get_if<Paragraph>(&b)) { out.emplace_back(importParagraph(from, *p)); continue; }
        Table t = std::get<Table>(b);
        for (auto &row : t.rows)
            for (auto &cell : row.cells)
                for (auto &par : cell.pars) par = importParagraph(from, par);
        out.emplace_back(std::move(t));
    }
    return out;
}

}  // namespace doc
