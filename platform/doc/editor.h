// Editing operations on a Document: caret and selection, table access, row
// and cell editing, text and RTF input, a text finder, the update bracket,
// the protection switches and one undo stack.
#pragma once

#include "platform/doc/model.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace doc {

// Members of the protection switch.
enum ProtectFlag : uint32_t {
    ppParProtected = 0x0001,           // protected cells cannot be typed into
    ppIsInsertpoint = 0x0040,          // no typing between two protected characters
    ppProtectSelectedTextToo = 0x4000, // a selection holding protected text is protected
    ppDontProtectAttributes = 0x8000,  // attribute changes pass protection
};

struct Caret {
    ParRef par;
    int pos = 0;
    bool operator==(const Caret &) const = default;
    auto operator<=>(const Caret &) const = default;
};

class Editor {
public:
    explicit Editor(Document &d);
    Document &document() { return d_; }
    const Document &document() const { return d_; }

    // Loading and saving through RTF. A failed load leaves an empty document.
    bool loadRtf(const QByteArray &rtf, QString *message = nullptr);
    QByteArray saveRtf() const;
    QByteArray selectionAsRtf() const;
    Document selectionAsDocument() const;

    // Protection switch.
    uint32_t ProtectProp = 0;

    // Update bracket: changes inside form one undo step.
    void BeginUpdate();
    void EndUpdate();
    int updateDepth() const { return updateDepth_; }

    // Undo.
    bool CanUndo() const { return !undo_.empty(); }
    bool Undo();
    void clearUndo() { undo_.clear(); }

    // Caret.
    const Caret &caret() const { return caret_; }
    bool setCaret(const ParRef &par, int pos);
    Paragraph *currentParagraph() { return d_.paragraph(caret_.par); }
    int GetCPPosition() const;
    bool SetCPPosition(int offset);
    int GetCPLineNr() const;          // from 0
    bool SetCPLineNr(int line);
    int textLength() const;           // offsets 0..textLength()
    void CPMoveTextStart(bool select = false);
    void CPMoveTextEnd(bool select = false);
    void CPMoveLineStart(bool select = false);
    void CPMoveLineEnd(bool select = false);
    bool CPMoveLineUp(bool select = false);
    bool CPMoveLineDown(bool select = false);
    bool CPMoveLeft(bool select = false);
    bool CPMoveRight(bool select = false);

    // Selection (offsets as GetCPPosition).
    bool HasSelection() const { return hasSel_ && anchor_ != caret_; }
    void SetSelPosLen(int pos, int len);
    void HideSelection() { hasSel_ = false; }
    QString GetSelectionAsString() const;
    bool SetSelectionAsString(const QString &text);
    bool ClearSelection();  // deletes the selected text
    void selectionRange(Caret &from, Caret &to) const;

    // Text input at the caret (replaces the selection). "\r", "\n" or "\r\n"
    // start a new paragraph.
    bool InputString(const QString &text);
    bool InputRtf(const QByteArray &rtf);
    bool InputObject(const TextObject &o);
    // Creation by class name of the line objects; par == nullptr: at the caret.
    TextObject *InsertClass(const QString &className, int32_t w, int32_t h, PairMode mode = PairMode::Single,
                            const ParRef *par = nullptr, int pos = 0);
    QString GetAllText() const { return d_.plainText(); }
    QString GetAllTextNoCR() const;       // the whole text without line ends
    QString GetLineText(int line) const;  // one line as GetCPLineNr counts them
    QString GetParText() const;           // caret paragraph
    bool SetParText(const QString &t, int attr = -1);  // keeps the first character's attribute when attr < 0
    bool ClearText();                     // empties the document

    // Character and paragraph attributes.
    bool changeSelectionCharAttr(const std::function<void(CharAttr &)> &f);
    bool changeParAttr(const std::function<void(ParAttr &)> &f);  // caret paragraph (or selected ones)

    // Tables.
    int FindTable(const QString &name) const { return d_.findTable(name); }
    bool MoveToTable(const QString &name);
    bool InTable() const { return caret_.par.inTable(); }
    Table *currentTable() { return d_.table(caret_.par.block); }
    int GetTableRowCount() const;
    int GetTableColCount() const;   // cells of the caret row
    int GetTableRowNumber() const;  // -1 outside tables
    bool SetTableRowNumber(int row);
    int GetTableColNumber() const;
    bool SetTableColNumber(int col);
    Cell *GetCell(int row, int col);
    bool MoveToCell(int row, int col);
    bool InsertRow(bool before = false);  // a row like the caret row, empty
    bool DeleteRow(int row = -1);
    bool SplitCells();                    // the caret cell into two halves
    bool CombineCells();                  // the selected cells of the caret row (all without selection)
    bool SelectThisCell();
    bool SelectThisRow();
    bool changeCellAttr(const std::function<void(CellAttr &)> &f, int row = -1, int col = -1);
    bool setRowPageBreak(bool on);
    // Appends an empty table of `cols` cells with the given widths (1/100 %).
    int createTable(const QString &name, const std::vector<int> &widthsPct, int rows = 1);

    // Text finder.
    void finderToStart() { finder_ = {}; d_.first(finder_.par); finder_.pos = 0; }
    void finderToEnd();
    bool finderFind(const QString &s, bool forward);  // moves the finder behind / onto the match
    Caret finderPos() const { return finder_; }

    // Protection test for a change of [pos, pos+len) in a paragraph.
    bool mayEdit(const ParRef &par, int pos, int len) const;

private:
    struct UndoRecord {
        bool rows = false;  // table rows (block, first) else body blocks (first)
        int block = 0;
        int first = 0;
        int newCount = 0;
        std::vector<Row> oldRows;
        std::vector<Block> oldBlocks;
    };
    struct UndoStep {
        std::vector<UndoRecord> records;
        Caret caret;
    };
    UndoRecord &recordRows(int block, int first, int count);
    UndoRecord &recordBlocks(int first, int count);
    UndoRecord &recordPar(const ParRef &p);
    void commitStep();
    bool mayChangeAttrs(const ParRef &par) const;
    bool cellProtected(const ParRef &par) const;
    Caret fromOffset(int offset) const;
    int toOffset(const Caret &c) const;
    bool deleteRange(const Caret &a, const Caret &b);
    bool insertText(const QString &text);
    void clampCaret();

    Document &d_;
    Caret caret_;
    Caret anchor_;
    bool hasSel_ = false;
    Caret finder_;
    int updateDepth_ = 0;
    UndoStep pending_;
    std::vector<UndoStep> undo_;
};

}  // namespace doc
