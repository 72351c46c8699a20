/*
 * Implements editing on one Document: caret and selection movement, text, object and RTF input,
 * deletion, attribute changes, table edits and a text finder. A Caret is a ParRef (a body block,
 * or a table block with row, cell and paragraph) plus a character position, and anchor_ and caret_
 * span the selection while hasSel_ is set. Each changing operation first snapshots the blocks or
 * table rows it will touch into pending_ through recordBlocks, recordRows or recordPar, then
 * edits, then calls commitStep, which moves pending_ onto the undo stack unless a
 * BeginUpdate/EndUpdate bracket is open. Undo puts the snapshots back in reverse order.
 * ProtectProp flags gate edits through mayEdit and mayChangeAttrs.
 */
#include "platform/doc/editor.h"

#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"
#include "platform/doc/suitedialect.h"

#include <algorithm>

namespace doc {

// d_ is a reference, so the Document must outlive the Editor. The caret, anchor and finder all
// start at the first paragraph.
Editor::Editor(Document &d) : d_(d) {
    d_.first(caret_.par);
    anchor_ = caret_;
    finder_ = caret_;
}

// ---- loading and saving ----

bool Editor::loadRtf(const QByteArray &rtf, QString *message) {
    // All positions and undo records refer to the replaced content, so they are reset: the history
    // is cleared, and the caret, anchor and finder return to the first paragraph.
    const RtfReadResult r = readRtf(rtf, d_);
    if (message) *message = r.message;
    undo_.clear();
    pending_ = {};
    caret_ = {};
    d_.first(caret_.par);
    anchor_ = caret_;
    hasSel_ = false;
    finder_ = caret_;
    return r.ok;
}

QByteArray Editor::saveRtf() const { return writeRtf(d_); }

QByteArray Editor::selectionAsRtf() const {
    RtfWriteOptions o;
    o.bodyOnly = true;
    return writeRtf(selectionAsDocument(), o);
}

Document Editor::selectionAsDocument() const {
    Document out;
    out.body.clear();
    out.page = d_.page;
    // Without a selection, the result holds one empty paragraph, so its body is never empty.
    if (!HasSelection()) { out.body.emplace_back(Paragraph{}); return out; }
    Caret a, b;
    selectionRange(a, b);
    ParRef r = a.par;
    for (;;) {
        const Paragraph *p = d_.paragraph(r);
        const int from = r == a.par ? a.pos : 0;
        const int to = r == b.par ? b.pos : p->length();
        Paragraph q = out.importParagraph(d_, *p);
        // splitOff keeps the text before the position and returns the rest. Splitting at to and
        // then at from leaves mid as the selected part: for "abcdef" with from 2 and to 4, mid is
        // "cd".
        Paragraph tail = q.splitOff(to);
        (void)tail;
        Paragraph mid = q.splitOff(from);
        out.body.emplace_back(std::move(mid));
        if (r == b.par || !d_.next(r)) break;
    }
    return out;
}

// ---- undo ----

Editor::UndoRecord &Editor::recordRows(int block, int first, int count) {
    // Snapshots rows [first, first+count) of the table. newCount is how many rows will stand there
    // after the edit, so Undo removes that many rows and reinserts the snapshot. Callers set
    // newCount on the returned record when the row count changes; InsertRow, for example, records
    // 0 rows with newCount 1. The caret is saved with the first record of a step, so Undo returns
    // it to where the step began.
    UndoRecord rec;
    rec.rows = true;
    rec.block = block;
    rec.first = first;
    rec.newCount = count;
    const Table *t = d_.table(block);
    for (int i = first; t && i < first + count && i < int(t->rows.size()); ++i) rec.oldRows.push_back(t->rows[size_t(i)]);
    if (pending_.records.empty()) pending_.caret = caret_;
    pending_.records.push_back(std::move(rec));
    return pending_.records.back();
}

// Works like recordRows for whole body blocks. The blocks may be paragraphs or tables, and rows
// stays false.
Editor::UndoRecord &Editor::recordBlocks(int first, int count) {
    UndoRecord rec;
    rec.block = first;
    rec.first = first;
    rec.newCount = count;
    for (int i = first; i < first + count && i < int(d_.body.size()); ++i) rec.oldBlocks.push_back(d_.body[size_t(i)]);
    if (pending_.records.empty()) pending_.caret = caret_;
    pending_.records.push_back(std::move(rec));
    return pending_.records.back();
}

Editor::UndoRecord &Editor::recordPar(const ParRef &p) {
    // A table paragraph is recorded through its whole row, and a body paragraph through its block.
    return p.inTable() ? recordRows(p.block, p.row, 1) : recordBlocks(p.block, 1);
}

void Editor::commitStep() {
    // Nothing is pushed inside a BeginUpdate bracket or when nothing was recorded. The history
    // keeps at most 200 steps, dropping the oldest first.
    if (updateDepth_ > 0 || pending_.records.empty()) return;
    undo_.push_back(std::move(pending_));
    pending_ = {};
    if (undo_.size() > 200) undo_.erase(undo_.begin());
}

bool Editor::Undo() {
    if (undo_.empty()) return false;
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    // Later records of a step were taken after earlier ones had already changed the document, so
    // restoring them backwards puts each snapshot against the state it was taken from.
    for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
        UndoRecord &r = *it;
        if (r.rows) {
            Table *t = d_.table(r.block);
            if (!t) continue;
            // Clamping to the current size keeps the erase inside the table when fewer rows stand
            // there than newCount.
            const int end = std::min<int>(int(t->rows.size()), r.first + r.newCount);
            t->rows.erase(t->rows.begin() + r.first, t->rows.begin() + end);
            t->rows.insert(t->rows.begin() + r.first, r.oldRows.begin(), r.oldRows.end());
        } else {
            const int end = std::min<int>(int(d_.body.size()), r.first + r.newCount);
            d_.body.erase(d_.body.begin() + r.first, d_.body.begin() + end);
            d_.body.insert(d_.body.begin() + r.first, r.oldBlocks.begin(), r.oldBlocks.end());
        }
    }
    // The body is kept non-empty, so there is always a paragraph for the caret.
    if (d_.body.empty()) d_.body.emplace_back(Paragraph{});
    caret_ = step.caret;
    clampCaret();
    hasSel_ = false;
    return true;
}

void Editor::BeginUpdate() { ++updateDepth_; }

void Editor::EndUpdate() {
    // Because commitStep returns early while the depth is above 0, only the outermost EndUpdate
    // commits. Extra EndUpdate calls never push the depth below 0.
    if (updateDepth_ > 0) --updateDepth_;
    commitStep();
}

// ---- protection ----

bool Editor::cellProtected(const ParRef &par) const {
    // Body paragraphs never count as protected cells.
    if (!par.inTable()) return false;
    const Table *t = d_.table(par.block);
    return t && t->rows[size_t(par.row)].cells[size_t(par.cell)].attr.protectedCell;
}

bool Editor::mayEdit(const ParRef &par, int pos, int len) const {
    const Paragraph *p = d_.paragraph(par);
    if (!p) return false;
    if ((ProtectProp & ppParProtected) && cellProtected(par)) return false;
    auto prot = [&](int i) {
        return i >= 0 && i < p->length() && d_.charAttrs[p->attrAt(i)].has(StyleProtected);
    };
    // A zero length means inserting at pos. With ppIsInsertpoint, insertion is refused only
    // between two protected characters; for example, pos 3 is refused when characters 2 and 3 are
    // both protected.
    if (len == 0) {
        if ((ProtectProp & ppIsInsertpoint) && prot(pos - 1) && prot(pos)) return false;
        return true;
    }
    bool any = false;
    for (int i = pos; i < pos + len && !any; ++i) any = prot(i);
    if (!any) return true;
    // A single protected character is always kept; a selection holding one only with the switch.
    return len > 1 && !(ProtectProp & ppProtectSelectedTextToo) ? true : false;
}

bool Editor::mayChangeAttrs(const ParRef &par) const {
    // ppDontProtectAttributes overrides cell protection. Character protection plays no part in
    // attribute changes.
    if (ProtectProp & ppDontProtectAttributes) return true;
    return !((ProtectProp & ppParProtected) && cellProtected(par));
}

// ---- caret ----

void Editor::clampCaret() {
    // When the caret paragraph no longer exists, for example after an Undo or a change made
    // outside the editor, the caret goes to the document start and the selection is dropped. The
    // anchor is reset only when its own paragraph is gone.
    if (!d_.valid(caret_.par)) { caret_ = {}; d_.first(caret_.par); hasSel_ = false; }
    caret_.pos = std::clamp(caret_.pos, 0, d_.paragraph(caret_.par)->length());
    if (!d_.valid(anchor_.par)) anchor_ = caret_;
}

bool Editor::setCaret(const ParRef &par, int pos) {
    const Paragraph *p = d_.paragraph(par);
    if (!p) return false;
    caret_ = {par, std::clamp(pos, 0, p->length())};
    hasSel_ = false;
    return true;
}

// Counts each paragraph break as one character. For paragraphs "ab" and "cde" with the caret at 1
// in the second, the result is 2 + 1 + 1 = 4.
int Editor::toOffset(const Caret &c) const {
    ParRef r;
    if (!d_.first(r)) return 0;
    int off = 0;
    do {
        if (r == c.par) return off + c.pos;
        off += d_.paragraph(r)->length() + 1;
    } while (d_.next(r));
    return off;
}

// Inverse of toOffset. An offset equal to a paragraph's length stays at that paragraph's end: for
// "ab" and "cde", offset 2 is the end of "ab" and offset 3 is the start of "cde". Negative offsets
// become 0, and offsets past the end give the end of the last paragraph.
Caret Editor::fromOffset(int offset) const {
    Caret c;
    ParRef r;
    if (!d_.first(r)) return c;
    int off = std::max(0, offset);
    for (;;) {
        const int len = d_.paragraph(r)->length();
        if (off <= len) return {r, off};
        off -= len + 1;
        ParRef n = r;
        if (!d_.next(n)) return {r, len};
        r = n;
    }
}

// The offset of the last paragraph's end, so paragraph breaks count toward the length.
int Editor::textLength() const {
    ParRef r;
    if (!d_.last(r)) return 0;
    return toOffset({r, d_.paragraph(r)->length()});
}

int Editor::GetCPPosition() const { return toOffset(caret_); }

bool Editor::SetCPPosition(int offset) {
    caret_ = fromOffset(offset);
    hasSel_ = false;
    return true;
}

namespace {
// Lines of a paragraph are separated by soft line breaks.
int lineOf(const Paragraph &p, int pos) { return int(p.text.left(pos).count(QChar(u'\n'))); }
// A paragraph with k soft breaks has k+1 lines.
int lineCount(const Paragraph &p) { return int(p.text.count(QChar(u'\n'))) + 1; }
int lineStart(const Paragraph &p, int line) {
    int pos = 0;
    for (int l = 0; l < line; ++l) {
        const int n = int(p.text.indexOf(QChar(u'\n'), pos));
        if (n < 0) return p.length();
        pos = n + 1;
    }
    return pos;
}
int lineEnd(const Paragraph &p, int line) {
    const int s = lineStart(p, line);
    const int n = int(p.text.indexOf(QChar(u'\n'), s));
    return n < 0 ? p.length() : n;
}
}  // namespace

// Line numbers run through the whole document, and each paragraph adds its soft lines.
int Editor::GetCPLineNr() const {
    ParRef r;
    if (!d_.first(r)) return 0;
    int line = 0;
    do {
        const Paragraph *p = d_.paragraph(r);
        if (r == caret_.par) return line + lineOf(*p, caret_.pos);
        line += lineCount(*p);
    } while (d_.next(r));
    return line;
}

// The caret goes to the start of the target line, not to the same column. A target past the last
// line returns false and leaves the caret alone.
bool Editor::SetCPLineNr(int target) {
    ParRef r;
    if (!d_.first(r) || target < 0) return false;
    int line = 0;
    do {
        const Paragraph *p = d_.paragraph(r);
        const int n = lineCount(*p);
        if (target < line + n) {
            caret_ = {r, lineStart(*p, target - line)};
            hasSel_ = false;
            return true;
        }
        line += n;
    } while (d_.next(r));
    return false;
}

// The first selecting move fixes the anchor where the selection began, and later selecting moves
// keep it. Any move without select drops the selection.
#define SELECT_PREP \
    if (select && !hasSel_) { anchor_ = caret_; hasSel_ = true; } \
    if (!select) hasSel_ = false;

void Editor::CPMoveTextStart(bool select) { SELECT_PREP caret_ = {}; d_.first(caret_.par); caret_.pos = 0; }
void Editor::CPMoveTextEnd(bool select) {
    SELECT_PREP
    d_.last(caret_.par);
    caret_.pos = d_.paragraph(caret_.par)->length();
}
void Editor::CPMoveLineStart(bool select) {
    SELECT_PREP
    const Paragraph *p = currentParagraph();
    caret_.pos = lineStart(*p, lineOf(*p, caret_.pos));
}
void Editor::CPMoveLineEnd(bool select) {
    SELECT_PREP
    const Paragraph *p = currentParagraph();
    caret_.pos = lineEnd(*p, lineOf(*p, caret_.pos));
}
bool Editor::CPMoveLineUp(bool select) {
    const int line = GetCPLineNr();
    if (line == 0) return false;
    // SetCPLineNr clears hasSel_, so the anchor is saved first and restored when extending the
    // selection.
    const Caret keepAnchor = hasSel_ ? anchor_ : caret_;
    const bool had = hasSel_;
    SetCPLineNr(line - 1);
    if (select) { anchor_ = had ? keepAnchor : keepAnchor; hasSel_ = true; }
    return true;
}
bool Editor::CPMoveLineDown(bool select) {
    // When there is no line below, SetCPLineNr fails before touching the caret or the selection,
    // so both stay as they were.
    const Caret keep = hasSel_ ? anchor_ : caret_;
    const bool ok = SetCPLineNr(GetCPLineNr() + 1);
    if (ok && select) { anchor_ = keep; hasSel_ = true; }
    return ok;
}
bool Editor::CPMoveLeft(bool select) {
    SELECT_PREP
    if (caret_.pos > 0) { --caret_.pos; return true; }
    // At a paragraph start, the caret moves to the end of the previous paragraph in d_.prev order,
    // which may be in another cell or outside a table.
    ParRef r = caret_.par;
    if (!d_.prev(r)) return false;
    caret_ = {r, d_.paragraph(r)->length()};
    return true;
}
bool Editor::CPMoveRight(bool select) {
    SELECT_PREP
    if (caret_.pos < currentParagraph()->length()) { ++caret_.pos; return true; }
    ParRef r = caret_.par;
    if (!d_.next(r)) return false;
    caret_ = {r, 0};
    return true;
}
#undef SELECT_PREP

// ---- selection ----

void Editor::SetSelPosLen(int pos, int len) {
    // Uses the flat offsets of toOffset. A negative length counts as 0 and leaves a plain caret at
    // pos.
    anchor_ = fromOffset(pos);
    caret_ = fromOffset(pos + std::max(0, len));
    hasSel_ = len > 0;
}

void Editor::selectionRange(Caret &from, Caret &to) const {
    from = std::min(anchor_, caret_);
    to = std::max(anchor_, caret_);
    // Without a selection, both ends collapse to the caret, whatever anchor_ still holds.
    if (!hasSel_) from = to = caret_;
}

QString Editor::GetSelectionAsString() const {
    if (!HasSelection()) return {};
    Caret a, b;
    selectionRange(a, b);
    QString out;
    ParRef r = a.par;
    for (;;) {
        const Paragraph *p = d_.paragraph(r);
        const int from = r == a.par ? a.pos : 0;
        const int to = r == b.par ? b.pos : p->length();
        // Object characters are left out, and soft line breaks become CR.
        for (int i = from; i < to; ++i)
            if (!isObjectChar(p->text[i])) out += p->text[i] == QChar(u'\n') ? QChar(u'\r') : p->text[i];
        if (r == b.par) break;
        ParRef n = r;
        if (!d_.next(n)) break;
        // Neighbouring cells of one row are joined with a tab; every other paragraph boundary
        // becomes CRLF. Two cells "a" and "b" followed by a next row "c" give "a\tb\r\nc".
        const bool sameRow = n.inTable() && r.inTable() && n.block == r.block && n.row == r.row && n.cell != r.cell;
        out += sameRow ? QStringLiteral("\t") : QStringLiteral("\r\n");
        r = n;
    }
    return out;
}

// Expects a to come before b, as selectionRange gives it. The caret ends at a.
bool Editor::deleteRange(const Caret &a, const Caret &b) {
    if (a == b) return true;
    // Check every paragraph first: nothing changes when one part is protected.
    for (ParRef r = a.par;;) {
        const Paragraph *p = d_.paragraph(r);
        const int from = r == a.par ? a.pos : 0;
        const int to = r == b.par ? b.pos : p->length();
        if (!mayEdit(r, from, to - from)) return false;
        if (to - from == 0 && a.par != b.par && (ProtectProp & ppParProtected) && cellProtected(r)) return false;
        if (r == b.par || !d_.next(r)) break;
    }
    if (a.par == b.par) {
        recordPar(a.par);
        d_.paragraph(a.par)->remove(a.pos, b.pos - a.pos);
        caret_ = a;
        return true;
    }
    if (!a.par.inTable() && !b.par.inTable()) {
        // Body paragraphs: the blocks in between go, the two ends join.
        recordBlocks(a.par.block, b.par.block - a.par.block + 1).newCount = 1;
        Paragraph &first = std::get<Paragraph>(d_.body[size_t(a.par.block)]);
        // This is a copy, because the erase below destroys the original block.
        Paragraph last = std::get<Paragraph>(d_.body[size_t(b.par.block)]);
        first.remove(a.pos, first.length() - a.pos);
        last.remove(0, b.pos);
        first.append(last);
        d_.body.erase(d_.body.begin() + a.par.block + 1, d_.body.begin() + b.par.block + 1);
        caret_ = a;
        return true;
    }
    if (a.par.inTable() && b.par.inTable() && a.par.block == b.par.block && a.par.row == b.par.row &&
        a.par.cell == b.par.cell) {
        // Paragraphs of one cell join.
        recordRows(a.par.block, a.par.row, 1);
        Cell &c = d_.table(a.par.block)->rows[size_t(a.par.row)].cells[size_t(a.par.cell)];
        Paragraph &first = c.pars[size_t(a.par.par)];
        Paragraph last = c.pars[size_t(b.par.par)];
        first.remove(a.pos, first.length() - a.pos);
        last.remove(0, b.pos);
        first.append(last);
        c.pars.erase(c.pars.begin() + a.par.par + 1, c.pars.begin() + b.par.par + 1);
        caret_ = a;
        return true;
    }
    // Across cells or tables: the text goes, the structure stays.
    const int firstBlock = a.par.block, lastBlock = b.par.block;
    // No blocks are removed here, so newCount stays equal to the count. Body paragraphs between
    // the ends are emptied, not joined.
    recordBlocks(firstBlock, lastBlock - firstBlock + 1);
    for (ParRef r = a.par;;) {
        Paragraph *p = d_.paragraph(r);
        const int from = r == a.par ? a.pos : 0;
        const int to = r == b.par ? b.pos : p->length();
        p->remove(from, to - from);
        if (r == b.par || !d_.next(r)) break;
    }
    caret_ = a;
    return true;
}

bool Editor::ClearSelection() {
    // A refused deletion keeps the selection. The check runs before anything is recorded, so the
    // commit then has nothing to push.
    if (!HasSelection()) return true;
    Caret a, b;
    selectionRange(a, b);
    const bool ok = deleteRange(a, b);
    if (ok) hasSel_ = false;
    commitStep();
    return ok;
}

bool Editor::SetSelectionAsString(const QString &text) { return InputString(text); }

// ---- input ----

bool Editor::insertText(const QString &text) {
    Paragraph *p = currentParagraph();
    if (!p || !mayEdit(caret_.par, caret_.pos, 0)) return false;
    // New text takes the attribute of the character before the caret, or of the first character at
    // a paragraph start.
    const int attr = caret_.pos > 0 ? p->attrAt(caret_.pos - 1) : p->attrAt(0);
    QStringList parts;
    {
        QString t = text;
        // CRLF, lone LF and lone CR each end a paragraph; for example, "a\r\nb" gives the parts
        // "a" and "b".
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        t.replace(QChar(u'\n'), QChar(u'\r'));
        parts = t.split(QChar(u'\r'));
    }
    recordPar(caret_.par);
    if (parts.size() == 1) {
        p->insertText(caret_.pos, parts[0], attr);
        caret_.pos += int(parts[0].size());
        return true;
    }
    // Several paragraphs: split the caret paragraph, insert the middle ones.
    if (!caret_.par.inTable()) {
        // In the body, the caret block is replaced by parts.size() blocks. In a table, the row
        // record already covers the added paragraphs.
        pending_.records.back().newCount = int(parts.size());
    }
    // The tail is split off before inserting, so it can be appended to the last new paragraph. For
    // "abcd" with the caret at 2 and text "X\nY", the result is "abX" and "Ycd", with the caret at
    // 1 in the second paragraph, since lastLen is taken before the tail is appended.
    Paragraph tail = p->splitOff(caret_.pos);
    p->insertText(caret_.pos, parts.front(), attr);
    std::vector<Paragraph> mids;
    for (int i = 1; i < parts.size(); ++i) {
        Paragraph q;
        q.parAttr = p->parAttr;
        q.runs = {{0, attr}};
        q.insertText(0, parts[i], attr);
        mids.push_back(std::move(q));
    }
    const int lastLen = mids.back().length();
    Paragraph &lastPar = mids.back();
    if (tail.length() > 0) lastPar.append(tail);
    if (caret_.par.inTable()) {
        Cell &c = d_.table(caret_.par.block)->rows[size_t(caret_.par.row)].cells[size_t(caret_.par.cell)];
        for (size_t i = 0; i < mids.size(); ++i) c.pars.insert(c.pars.begin() + caret_.par.par + 1 + qsizetype(i), mids[i]);
        caret_.par.par += int(mids.size());
    } else {
        std::vector<Block> blocks;
        for (auto &m : mids) blocks.emplace_back(std::move(m));
        d_.body.insert(d_.body.begin() + caret_.par.block + 1, blocks.begin(), blocks.end());
        caret_.par.block += int(mids.size());
    }
    caret_.pos = lastLen;
    return true;
}

bool Editor::InputString(const QString &text) {
    clampCaret();  // the document may have been changed under the caret
    if (HasSelection()) {
        Caret a, b;
        selectionRange(a, b);
        // The deletion and the insertion share pending_ and become one undo step.
        if (!deleteRange(a, b)) { commitStep(); return false; }
        hasSel_ = false;
    }
    const bool ok = insertText(text);
    commitStep();
    return ok;
}

bool Editor::InputObject(const TextObject &o) {
    clampCaret();  // the document may have been changed under the caret
    if (HasSelection()) {
        Caret a, b;
        selectionRange(a, b);
        if (!deleteRange(a, b)) { commitStep(); return false; }
        hasSel_ = false;
    }
    Paragraph *p = currentParagraph();
    if (!p || !mayEdit(caret_.par, caret_.pos, 0)) { commitStep(); return false; }
    recordPar(caret_.par);
    const int attr = caret_.pos > 0 ? p->attrAt(caret_.pos - 1) : p->attrAt(0);
    p->insertObject(caret_.pos, o, attr);
    // An object counts as one character, so the caret moves past it.
    ++caret_.pos;
    commitStep();
    return true;
}

TextObject *Editor::InsertClass(const QString &className, int32_t w, int32_t h, PairMode mode, const ParRef *par,
                                int pos) {
    TextObject o;
    if (!makeLineObject(className, w, h, o)) return nullptr;
    o.pair = mode;
    // Without a paragraph, the object replaces the selection at the caret, and the object just
    // before the caret is returned. With a paragraph, the position is clamped, and the caret and
    // selection stay as they are.
    if (!par) {
        if (!InputObject(o)) return nullptr;
        return currentParagraph()->objectAt(caret_.pos - 1);
    }
    Paragraph *p = d_.paragraph(*par);
    if (!p || !mayEdit(*par, pos, 0)) return nullptr;
    recordPar(*par);
    pos = std::clamp(pos, 0, p->length());
    p->insertObject(pos, o, p->attrAt(pos > 0 ? pos - 1 : 0));
    commitStep();
    return p->objectAt(pos);
}

bool Editor::InputRtf(const QByteArray &rtf) {
    clampCaret();  // the document may have been changed under the caret
    Document frag;
    // A fragment that fails to parse changes nothing.
    if (!readRtf(rtf, frag).ok) return false;
    // Deleting the selection and inserting form one undo step, committed by EndUpdate. A refused
    // deletion sets ok to false, which skips the insertion.
    BeginUpdate();
    bool ok = true;
    if (HasSelection()) {
        Caret a, b;
        selectionRange(a, b);
        ok = deleteRange(a, b);
        hasSel_ = false;
    }
    // Paragraphs of the fragment in reading order; tables go in whole when
    // the caret is in body text, else their cells become paragraphs.
    std::vector<Block> blocks;
    for (const Block &b : frag.body) {
        if (const auto *p = std::get_if<Paragraph>(&b)) { blocks.emplace_back(d_.importParagraph(frag, *p)); continue; }
        if (!caret_.par.inTable()) {
            Story s = d_.importStory(frag, {b});
            blocks.push_back(std::move(s.front()));
            continue;
        }
        for (const Row &row : std::get<Table>(b).rows)
            for (const Cell &c : row.cells)
                for (const Paragraph &p : c.pars) blocks.emplace_back(d_.importParagraph(frag, p));
    }
    // The fragment's trailing empty paragraph is the end of its last line.
    if (blocks.size() > 1 && std::holds_alternative<Paragraph>(blocks.back()) &&
        std::get<Paragraph>(blocks.back()).length() == 0)
        blocks.pop_back();
    Paragraph *cur = currentParagraph();
    if (ok && (!cur || !mayEdit(caret_.par, caret_.pos, 0))) ok = false;
    if (ok && !blocks.empty()) {
        const bool hasTable = std::any_of(blocks.begin(), blocks.end(), [](const Block &b) { return std::holds_alternative<Table>(b); });
        // A single paragraph joins the caret paragraph. For cur "abcd" with the caret at 2 and src
        // "XY", the result is "abXYcd" with the caret at 4.
        if (blocks.size() == 1 && !hasTable) {
            recordPar(caret_.par);
            Paragraph &src = std::get<Paragraph>(blocks.front());
            Paragraph tail = cur->splitOff(caret_.pos);
            const int newPos = cur->length() + src.length();
            cur->append(src);
            cur->append(tail);
            caret_.pos = newPos;
        } else if (caret_.par.inTable()) {
            recordRows(caret_.par.block, caret_.par.row, 1);
            Cell &c = d_.table(caret_.par.block)->rows[size_t(caret_.par.row)].cells[size_t(caret_.par.cell)];
            Paragraph tail = c.pars[size_t(caret_.par.par)].splitOff(caret_.pos);
            c.pars[size_t(caret_.par.par)].append(std::get<Paragraph>(blocks.front()));
            int at = caret_.par.par;
            for (size_t i = 1; i < blocks.size(); ++i) c.pars.insert(c.pars.begin() + (++at), std::get<Paragraph>(blocks[i]));
            caret_.par.par = at;
            caret_.pos = c.pars[size_t(at)].length();
            c.pars[size_t(at)].append(tail);
        } else {
            // The caret paragraph is split into head and tail, with the fragment's blocks placed
            // between them, hence newCount 2 + n. With n = 3 at block 5, blocks 6..8 are the
            // fragment, 9 is the tail, and the caret lands at the start of block 9.
            const int b = caret_.par.block;
            recordBlocks(b, 1).newCount = 2 + int(blocks.size());
            Paragraph &p = std::get<Paragraph>(d_.body[size_t(b)]);
            Paragraph tail = p.splitOff(caret_.pos);
            d_.body.insert(d_.body.begin() + b + 1, blocks.begin(), blocks.end());
            d_.body.insert(d_.body.begin() + b + 1 + int(blocks.size()), Block(std::move(tail)));
            caret_ = {{b + 1 + int(blocks.size()), -1, -1, 0}, 0};
        }
    }
    EndUpdate();
    return ok;
}

QString Editor::GetAllTextNoCR() const {
    // Removing both CR and LF drops paragraph and line breaks alike.
    QString s = d_.plainText();
    s.remove(QChar(u'\r'));
    s.remove(QChar(u'\n'));
    return s;
}

// Line numbers are counted as in GetCPLineNr, and object characters are removed from the returned
// text.
QString Editor::GetLineText(int target) const {
    ParRef r;
    if (!d_.first(r) || target < 0) return {};
    int line = 0;
    do {
        const Paragraph *p = d_.paragraph(r);
        const int n = lineCount(*p);
        if (target < line + n) {
            const int l = target - line;
            QString t = p->text.mid(lineStart(*p, l), lineEnd(*p, l) - lineStart(*p, l));
            t.remove(QChar(kObjChar));
            return t;
        }
        line += n;
    } while (d_.next(r));
    return {};
}

QString Editor::GetParText() const {
    const Paragraph *p = d_.paragraph(caret_.par);
    return p ? p->text : QString();
}

bool Editor::SetParText(const QString &t, int attr) {
    clampCaret();  // the document may have been changed under the caret
    Paragraph *p = currentParagraph();
    // The whole paragraph must be editable. The new text gets one run with a single attribute, and
    // the caret moves to its end.
    if (!p || !mayEdit(caret_.par, 0, p->length())) return false;
    recordPar(caret_.par);
    if (attr < 0) attr = (p->length() > 0 && p->text[0].unicode() >= 9) ? p->attrAt(0) : 0;
    p->remove(0, p->length());
    p->runs = {{0, attr}};
    p->insertText(0, t, attr);
    caret_.pos = p->length();
    commitStep();
    return true;
}

bool Editor::ClearText() {
    // The whole body is recorded with newCount 1, so Undo restores every block in place of the
    // single empty paragraph.
    recordBlocks(0, int(d_.body.size())).newCount = 1;
    d_.body.clear();
    d_.body.emplace_back(Paragraph{});
    caret_ = {};
    anchor_ = caret_;
    hasSel_ = false;
    commitStep();
    return true;
}

// ---- attributes ----

bool Editor::changeSelectionCharAttr(const std::function<void(CharAttr &)> &f) {
    Caret a, b;
    selectionRange(a, b);
    BeginUpdate();
    bool ok = true;
    for (ParRef r = a.par;;) {
        Paragraph *p = d_.paragraph(r);
        // A refused paragraph ends the loop. Earlier paragraphs keep their changes, which are
        // committed by EndUpdate.
        if (!mayChangeAttrs(r)) { ok = false; break; }
        const int from = r == a.par ? a.pos : 0;
        const int to = r == b.par ? b.pos : p->length();
        recordPar(r);
        if (to > from) {
            // Attribute by attribute, so that runs keep their other properties.
            const RunList runs = p->runs;
            for (size_t i = 0; i < runs.size(); ++i) {
                const int s = std::max(from, runs[i].start);
                const int e = std::min(to, i + 1 < runs.size() ? runs[i + 1].start : p->length());
                if (s >= e) continue;
                CharAttr ca = d_.charAttrs[runs[i].attr];
                f(ca);
                p->setAttr(s, e - s, d_.charAttrs.intern(ca));
            }
        } else if (p->length() == 0) {
            CharAttr ca = d_.charAttrs[p->runs.front().attr];
            f(ca);
            p->runs = {{0, d_.charAttrs.intern(ca)}};
        }
        if (r == b.par || !d_.next(r)) break;
    }
    EndUpdate();
    return ok;
}

bool Editor::changeParAttr(const std::function<void(ParAttr &)> &f) {
    Caret a, b;
    selectionRange(a, b);
    BeginUpdate();
    bool ok = true;
    // Covers each paragraph from the selection start to its end, or just the caret paragraph. The
    // loop stops at the first paragraph whose attributes may not change.
    for (ParRef r = a.par;;) {
        if (!mayChangeAttrs(r)) { ok = false; break; }
        Paragraph *p = d_.paragraph(r);
        recordPar(r);
        ParAttr pa = d_.parAttrs[p->parAttr];
        f(pa);
        p->parAttr = d_.parAttrs.intern(pa);
        if (r == b.par || !d_.next(r)) break;
    }
    EndUpdate();
    return ok;
}

// ---- tables ----

bool Editor::MoveToTable(const QString &name) {
    const int b = d_.findTable(name);
    if (b < 0) return false;
    const Table *t = d_.table(b);
    // The caret goes to the first paragraph of the first cell in the first row that has cells.
    for (size_t i = 0; i < t->rows.size(); ++i)
        if (!t->rows[i].cells.empty()) return setCaret({b, int(i), 0, 0}, 0);
    return false;
}

int Editor::GetTableRowCount() const {
    const Table *t = caret_.par.inTable() && d_.valid(caret_.par) ? d_.table(caret_.par.block) : nullptr;
    return t ? int(t->rows.size()) : 0;
}

int Editor::GetTableColCount() const {
    const Table *t = caret_.par.inTable() && d_.valid(caret_.par) ? d_.table(caret_.par.block) : nullptr;
    // Counts the cells of the caret's row only, since rows may have different numbers of cells.
    return t ? int(t->rows[size_t(caret_.par.row)].cells.size()) : 0;
}

int Editor::GetTableRowNumber() const { return caret_.par.inTable() ? caret_.par.row : -1; }
int Editor::GetTableColNumber() const { return caret_.par.inTable() ? caret_.par.cell : -1; }

bool Editor::SetTableRowNumber(int row) {
    if (!caret_.par.inTable()) return false;
    return MoveToCell(row, 0);
}

bool Editor::SetTableColNumber(int col) {
    if (!caret_.par.inTable()) return false;
    return MoveToCell(caret_.par.row, col);
}

Cell *Editor::GetCell(int row, int col) {
    clampCaret();  // the document may have been changed under the caret
    // Only the table at the caret is searched, and row and column are bounds-checked.
    Table *t = caret_.par.inTable() ? d_.table(caret_.par.block) : nullptr;
    if (!t || row < 0 || row >= int(t->rows.size())) return nullptr;
    Row &r = t->rows[size_t(row)];
    if (col < 0 || col >= int(r.cells.size())) return nullptr;
    return &r.cells[size_t(col)];
}

bool Editor::MoveToCell(int row, int col) {
    if (!GetCell(row, col)) return false;
    return setCaret({caret_.par.block, row, col, 0}, 0);
}

bool Editor::InsertRow(bool before) {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    Table *t = currentTable();
    const int at = caret_.par.row + (before ? 0 : 1);
    // The record covers 0 rows with newCount 1, so Undo removes just the new row.
    recordRows(caret_.par.block, at, 0).newCount = 1;
    // The new row copies the caret row's cell attributes. Each cell is reduced to one empty
    // paragraph that keeps the first paragraph's paragraph attribute and first character
    // attribute.
    Row r = t->rows[size_t(caret_.par.row)];
    for (Cell &c : r.cells) {
        Paragraph p;
        p.parAttr = c.pars.front().parAttr;
        p.runs = {{0, c.pars.front().attrAt(0)}};
        c.pars.clear();
        c.pars.push_back(p);
    }
    // The page break stays with the row that had it.
    for (Cell &c : r.cells)
        for (Paragraph &p : c.pars)
            if (d_.parAttrs[p.parAttr].pageBreakBefore) {
                ParAttr pa = d_.parAttrs[p.parAttr];
                pa.pageBreakBefore = false;
                p.parAttr = d_.parAttrs.intern(pa);
            }
    t->rows.insert(t->rows.begin() + at, std::move(r));
    caret_ = {{caret_.par.block, at, 0, 0}, 0};
    hasSel_ = false;
    commitStep();
    return true;
}

bool Editor::DeleteRow(int row) {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    Table *t = currentTable();
    if (row < 0) row = caret_.par.row;
    if (row >= int(t->rows.size())) return false;
    if (ProtectProp & ppParProtected)
        for (const Cell &c : t->rows[size_t(row)].cells)
            if (c.attr.protectedCell) return false;
    const int b = caret_.par.block;
    // When no paragraph follows the removed table, an empty one takes its place, and newCount
    // becomes 1 so Undo swaps it back for the table.
    if (t->rows.size() == 1) {
        // The last row takes the table with it.
        recordBlocks(b, 1).newCount = 0;
        d_.body.erase(d_.body.begin() + b);
        if (size_t(b) >= d_.body.size() || !std::holds_alternative<Paragraph>(d_.body[size_t(b)])) {
            d_.body.insert(d_.body.begin() + b, Block(Paragraph{}));
            pending_.records.back().newCount = 1;
        }
        caret_ = {{b, -1, -1, 0}, 0};
    } else {
        recordRows(b, row, 1).newCount = 0;
        t->rows.erase(t->rows.begin() + row);
        // The caret goes to the same row index, or to the new last row when the last row was
        // deleted.
        caret_ = {{b, std::min(row, int(t->rows.size()) - 1), 0, 0}, 0};
    }
    hasSel_ = false;
    commitStep();
    return true;
}

bool Editor::SplitCells() {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    if ((ProtectProp & ppParProtected) && cellProtected(caret_.par)) return false;
    Table *t = currentTable();
    recordRows(caret_.par.block, caret_.par.row, 1);
    Row &r = t->rows[size_t(caret_.par.row)];
    Cell &c = r.cells[size_t(caret_.par.cell)];
    Cell right;
    right.attr = c.attr;
    // The widths are halved, with the odd unit going to the right cell: 4999 becomes 2499 and
    // 2500. The new cell follows the caret cell and holds one empty paragraph.
    const int pct = c.attr.widthPct, tw = c.attr.widthTw;
    c.attr.widthPct = pct / 2;
    right.attr.widthPct = pct - pct / 2;
    c.attr.widthTw = tw / 2;
    right.attr.widthTw = tw - tw / 2;
    Paragraph p;
    p.parAttr = c.pars.front().parAttr;
    p.runs = {{0, c.pars.front().attrAt(0)}};
    right.pars.clear();
    right.pars.push_back(p);
    r.cells.insert(r.cells.begin() + caret_.par.cell + 1, std::move(right));
    commitStep();
    return true;
}

bool Editor::CombineCells() {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    Table *t = currentTable();
    int c1 = 0, c2 = -1;
    Row &r = t->rows[size_t(caret_.par.row)];
    if (HasSelection()) {
        Caret a, b;
        selectionRange(a, b);
        if (!a.par.inTable() || !b.par.inTable() || a.par.block != b.par.block || a.par.row != b.par.row) return false;
        c1 = a.par.cell;
        c2 = b.par.cell;
    } else {
        // Without a selection, every cell of the caret row is merged. With one, the cells from the
        // selection start cell to its end cell in one row are merged.
        c2 = int(r.cells.size()) - 1;
    }
    // A single cell succeeds with no change, and a reversed range fails.
    if (c2 <= c1) return c2 == c1;
    if (ProtectProp & ppParProtected)
        for (int i = c1; i <= c2; ++i)
            if (r.cells[size_t(i)].attr.protectedCell) return false;
    recordRows(caret_.par.block, caret_.par.row, 1);
    Cell &into = r.cells[size_t(c1)];
    for (int i = c1 + 1; i <= c2; ++i) {
        Cell &c = r.cells[size_t(i)];
        into.attr.widthPct += c.attr.widthPct;
        into.attr.widthTw += c.attr.widthTw;
        // The widths are summed. Only non-empty paragraphs move, and the first one replaces the
        // target's single empty paragraph when it has no other.
        for (Paragraph &p : c.pars)
            if (p.length() > 0) {
                if (into.pars.size() == 1 && into.pars.front().length() == 0) into.pars.front() = p;
                else into.pars.push_back(p);
            }
    }
    r.cells.erase(r.cells.begin() + c1 + 1, r.cells.begin() + c2 + 1);
    caret_ = {{caret_.par.block, caret_.par.row, c1, 0}, 0};
    hasSel_ = false;
    commitStep();
    return true;
}

bool Editor::SelectThisCell() {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    const Cell &c = currentTable()->rows[size_t(caret_.par.row)].cells[size_t(caret_.par.cell)];
    // The anchor goes to the start of the cell and the caret to the end of its last paragraph.
    anchor_ = {{caret_.par.block, caret_.par.row, caret_.par.cell, 0}, 0};
    const int last = int(c.pars.size()) - 1;
    caret_ = {{caret_.par.block, caret_.par.row, caret_.par.cell, last}, c.pars.back().length()};
    hasSel_ = true;
    return true;
}

bool Editor::SelectThisRow() {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    const Row &r = currentTable()->rows[size_t(caret_.par.row)];
    // The selection runs from the first cell's start to the end of the last cell's last paragraph.
    anchor_ = {{caret_.par.block, caret_.par.row, 0, 0}, 0};
    const int lc = int(r.cells.size()) - 1;
    const Cell &c = r.cells.back();
    caret_ = {{caret_.par.block, caret_.par.row, lc, int(c.pars.size()) - 1}, c.pars.back().length()};
    hasSel_ = true;
    return true;
}

bool Editor::changeCellAttr(const std::function<void(CellAttr &)> &f, int row, int col) {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    if (row < 0) row = caret_.par.row;
    if (col < 0) col = caret_.par.cell;
    Cell *c = GetCell(row, col);
    if (!c) return false;
    CellAttr a = c->attr;
    f(a);
    // The protection attribute itself may always change; others follow the switch.
    CellAttr withoutProt = a;
    withoutProt.protectedCell = c->attr.protectedCell;
    if (!(withoutProt == c->attr) && !mayChangeAttrs({caret_.par.block, row, col, 0})) return false;
    recordRows(caret_.par.block, row, 1);
    GetCell(row, col)->attr = a;
    commitStep();
    return true;
}

bool Editor::setRowPageBreak(bool on) {
    clampCaret();  // the document may have been changed under the caret
    if (!caret_.par.inTable()) return false;
    Row &r = currentTable()->rows[size_t(caret_.par.row)];
    recordRows(caret_.par.block, caret_.par.row, 1);
    // A row's page break lives as pageBreakBefore on the first paragraph of its first cell, which
    // InsertRow clears in the copies it makes.
    Paragraph &p = r.cells.front().pars.front();
    ParAttr pa = d_.parAttrs[p.parAttr];
    pa.pageBreakBefore = on;
    p.parAttr = d_.parAttrs.intern(pa);
    commitStep();
    return true;
}

int Editor::createTable(const QString &name, const std::vector<int> &widthsPct, int rows) {
    Table t;
    t.name = name;
    Row r;
    for (int w : widthsPct) {
        Cell c;
        c.attr.widthPct = w;
        r.cells.push_back(c);
    }
    // Every row copies one template row, and a row count below 1 still gives one row.
    for (int i = 0; i < std::max(1, rows); ++i) t.rows.push_back(r);
    int at = int(d_.body.size());
    // A table goes before a trailing empty paragraph so that one follows it.
    if (at > 0 && std::holds_alternative<Paragraph>(d_.body.back()) && std::get<Paragraph>(d_.body.back()).length() == 0)
        --at;
    // With body [P("x"), P("")], the table goes to block 1 and the empty paragraph moves to 2.
    // Otherwise the table is appended and a new empty paragraph follows it, which makes newCount
    // 2. Returns the block index, with the caret in the first cell.
    recordBlocks(at, 0).newCount = 1;
    d_.body.insert(d_.body.begin() + at, Block(std::move(t)));
    if (size_t(at + 1) >= d_.body.size()) {
        d_.body.emplace_back(Paragraph{});
        pending_.records.back().newCount = 2;
    }
    caret_ = {{at, 0, 0, 0}, 0};
    hasSel_ = false;
    commitStep();
    return at;
}

// ---- finder ----

void Editor::finderToEnd() {
    // Puts the finder at the document end for a backward search.
    d_.last(finder_.par);
    finder_.pos = d_.paragraph(finder_.par)->length();
}

bool Editor::finderFind(const QString &s, bool forward) {
    if (s.isEmpty() || !d_.valid(finder_.par)) return false;
    ParRef r = finder_.par;
    int pos = finder_.pos;
    for (;;) {
        const Paragraph *p = d_.paragraph(r);
        // A forward search resumes at finder_, which is set past the previous match. A backward
        // search uses lastIndexOf from pos minus the needle length, so a match ends at or before
        // pos. Searching "ab" backwards in "abab" from 4 finds 2, then 0. Matches never span
        // paragraphs.
        const int at = forward ? int(p->text.indexOf(s, pos)) : (pos - int(s.size()) >= 0 ? int(p->text.lastIndexOf(s, pos - int(s.size()))) : -1);
        if (at >= 0) {
            // The finder moves past a forward match or to the start of a backward one, and the
            // match becomes the selection.
            finder_ = {r, forward ? at + int(s.size()) : at};
            anchor_ = {r, at};
            caret_ = {r, at + int(s.size())};
            hasSel_ = true;
            return true;
        }
        if (forward ? !d_.next(r) : !d_.prev(r)) return false;
        pos = forward ? 0 : d_.paragraph(r)->length();
    }
}

}  // namespace doc
