// Editing operations: caret, selection, table access, rows and cells,
// input, protection, the update bracket and undo.
#include "platform/doc/editor.h"
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"
#include "platform/doc/sampledocument.h"

#include <gtest/gtest.h>

using namespace doc;

namespace {

// Body: "Vorher", table "ta" (header + 2 rows of 6 cells), "Nachher".
class EditorTest : public ::testing::Test {
protected:
    // With makePositionDocument(2) the body holds the bold title, table "ta" (a header row plus
    // rows 1 and 2, six cells each, with columns 0 and 5 protected), the totals paragraph and the
    // file-name paragraph. Row 1's description cell has a second paragraph.
    void SetUp() override {
        d = makePositionDocument(2);
        e = std::make_unique<Editor>(d);
    }
    QString cell(int r, int c) {
        Cell *x = e->GetCell(r, c);
        return x ? x->pars[0].text : QStringLiteral("<none>");
    }
    Document d;
    std::unique_ptr<Editor> e;
};

}  // namespace

// GetCPPosition is a flat offset through the whole text. Setting it two past the cell start lands
// at position 2 of the same paragraph, and at the text end CPMoveRight reports failure.
TEST_F(EditorTest, OffsetsAndParagraphPositionsAgree) {
    ASSERT_TRUE(e->MoveToTable(QStringLiteral("ta")));
    ASSERT_TRUE(e->MoveToCell(1, 3));
    const Caret c = e->caret();
    const int off = e->GetCPPosition();
    EXPECT_GT(off, 0);
    e->CPMoveTextStart();
    EXPECT_EQ(e->GetCPPosition(), 0);
    e->SetCPPosition(off + 2);
    EXPECT_EQ(e->caret().par, c.par);
    EXPECT_EQ(e->caret().pos, 2);
    e->CPMoveTextEnd();
    EXPECT_EQ(e->GetCPPosition(), e->textLength());
    EXPECT_FALSE(e->CPMoveRight());
}

TEST_F(EditorTest, LinesCountSoftBreaksAndParagraphs) {
    e->CPMoveTextStart();
    ASSERT_TRUE(e->InputString(QStringLiteral("a")));
    Paragraph *p = e->currentParagraph();
    p->insertText(1, QStringLiteral("\nzweite"), p->attrAt(0));
    EXPECT_EQ(e->GetCPLineNr(), 0);
    ASSERT_TRUE(e->SetCPLineNr(1));
    EXPECT_EQ(e->caret().pos, 2);
    e->CPMoveLineEnd();
    EXPECT_EQ(e->caret().pos, p->length());
    e->CPMoveLineStart();
    EXPECT_EQ(e->caret().pos, 2);
    ASSERT_TRUE(e->CPMoveLineDown());
    EXPECT_TRUE(e->InTable());  // the next line is the first cell
    ASSERT_TRUE(e->CPMoveLineUp());
    EXPECT_EQ(e->GetCPLineNr(), 1);
}

// Table names match without case. The header counts as a row, so there are 3 rows. Row 3, column 6
// and GetCell(1, 9) all lie outside the table and are refused.
TEST_F(EditorTest, TableGeometry) {
    EXPECT_FALSE(e->InTable());
    EXPECT_EQ(e->GetTableRowNumber(), -1);
    EXPECT_FALSE(e->MoveToTable(QStringLiteral("xx")));
    ASSERT_TRUE(e->MoveToTable(QStringLiteral("TA")));
    EXPECT_EQ(e->GetTableRowCount(), 3);
    EXPECT_EQ(e->GetTableColCount(), 6);
    EXPECT_TRUE(e->SetTableRowNumber(2));
    EXPECT_TRUE(e->SetTableColNumber(4));
    EXPECT_EQ(e->GetTableRowNumber(), 2);
    EXPECT_EQ(e->GetTableColNumber(), 4);
    EXPECT_FALSE(e->SetTableRowNumber(3));
    EXPECT_FALSE(e->SetTableColNumber(6));
    EXPECT_EQ(cell(0, 3), QStringLiteral("Bezeichnung"));
    EXPECT_EQ(e->GetCell(1, 9), nullptr);
}

// The new row follows the caret's row, and the caret moves into it. Its cells copy the protection
// and widths of row 1 but start empty, and the old row 2 becomes row 3. ProtectProp 0 is needed
// because columns 0 and 5 are protected.
TEST_F(EditorTest, InsertAndDeleteRowsKeepTheRowShape) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(1, 0);
    e->ProtectProp = 0;
    ASSERT_TRUE(e->InsertRow());
    EXPECT_EQ(e->GetTableRowNumber(), 2);
    EXPECT_EQ(e->GetTableRowCount(), 4);
    Cell *n = e->GetCell(2, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->pars[0].text.isEmpty());
    EXPECT_TRUE(n->attr.protectedCell);
    EXPECT_EQ(n->attr.widthPct, e->GetCell(1, 0)->attr.widthPct);
    EXPECT_EQ(cell(3, 3), e->document().table(1)->rows[3].cells[3].pars[0].text);

    // Deleting a row with protected cells needs the switch lifted.
    e->ProtectProp = ppParProtected;
    EXPECT_FALSE(e->DeleteRow(2));
    e->ProtectProp = 0;
    ASSERT_TRUE(e->DeleteRow(2));
    EXPECT_EQ(e->GetTableRowCount(), 3);
}

// Splitting divides the cell's width between the two halves, and the new half is empty. Combining
// without a selection merges the whole row into one cell of width 10000 that keeps every cell's
// paragraphs. It needs ProtectProp 0 because columns 0 and 5 are protected.
TEST_F(EditorTest, SplitAndCombineCells) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(1, 3);
    const int w = e->GetCell(1, 3)->attr.widthPct;
    ASSERT_TRUE(e->SplitCells());
    EXPECT_EQ(e->GetTableColCount(), 7);
    EXPECT_EQ(e->GetCell(1, 3)->attr.widthPct + e->GetCell(1, 4)->attr.widthPct, w);
    EXPECT_TRUE(e->GetCell(1, 4)->pars[0].text.isEmpty());

    const QString desc = cell(1, 3);
    const QString qty = cell(1, 1);
    e->ProtectProp = 0;
    ASSERT_TRUE(e->CombineCells());  // the whole row without a selection
    EXPECT_EQ(e->GetTableColCount(), 1);
    EXPECT_EQ(e->GetCell(1, 0)->attr.widthPct, 10000);
    QStringList texts;
    for (const auto &p : e->GetCell(1, 0)->pars) texts << p.text;
    EXPECT_TRUE(texts.contains(desc));
    EXPECT_TRUE(texts.contains(qty));
}

TEST_F(EditorTest, CombineIsRefusedOverProtectedCells) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(1, 0);
    e->ProtectProp = ppParProtected;
    EXPECT_FALSE(e->CombineCells());
    EXPECT_EQ(e->GetTableColCount(), 6);
}

// A row selection joins its cells with tabs. The RTF of a selection has no {\rtf1 opening but
// contains the text.
TEST_F(EditorTest, SelectCellAndRowAsString) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(0, 2);
    ASSERT_TRUE(e->SelectThisCell());
    EXPECT_EQ(e->GetSelectionAsString(), QStringLiteral("ME"));
    ASSERT_TRUE(e->SelectThisRow());
    EXPECT_EQ(e->GetSelectionAsString(), QStringLiteral("Pos.\tMenge\tME\tBezeichnung\tEP\tGP"));
    const QByteArray rtf = e->selectionAsRtf();
    EXPECT_FALSE(rtf.startsWith("{\\rtf1"));
    EXPECT_NE(rtf.indexOf("Bezeichnung"), -1);
}

// MoveToCell puts the caret at the start of the cell, as the result "9" + before shows. With this
// switch value both typing and SetParText are refused in protected column 5; clearing
// ppParProtected alone lets typing through.
TEST_F(EditorTest, ProtectedCellRefusesTypingUnderTheSwitch) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(1, 5);
    e->ProtectProp = 0xC041;
    const QString before = cell(1, 5);
    EXPECT_FALSE(e->InputString(QStringLiteral("9")));
    EXPECT_FALSE(e->SetParText(QStringLiteral("0.00")));
    EXPECT_EQ(cell(1, 5), before);
    e->ProtectProp &= ~ppParProtected;
    EXPECT_TRUE(e->InputString(QStringLiteral("9")));
    EXPECT_EQ(cell(1, 5), QStringLiteral("9") + before);
}

// Position 1 lies inside the protected "Ang", so ppIsInsertpoint refuses typing there. The
// 6-character selection covers protected characters, so ppProtectSelectedTextToo refuses clearing
// it.
TEST_F(EditorTest, ProtectedCharacters) {
    Paragraph &p = std::get<Paragraph>(d.body[0]);
    CharAttr prot;
    prot.styles = StyleProtected;
    const int a = d.charAttrs.intern(prot);
    p.setAttr(0, 3, a);  // "Ang" of "Angebot..." is protected
    e->setCaret({0, -1, -1, 0}, 1);
    e->ProtectProp = ppIsInsertpoint;
    EXPECT_FALSE(e->InputString(QStringLiteral("x")));
    e->ProtectProp = 0;
    EXPECT_TRUE(e->InputString(QStringLiteral("x")));
    // A selection over protected text goes only without the switch.
    e->SetSelPosLen(0, 6);
    e->ProtectProp = ppProtectSelectedTextToo;
    EXPECT_FALSE(e->ClearSelection());
    e->ProtectProp = 0;
    EXPECT_TRUE(e->ClearSelection());
}

TEST_F(EditorTest, SetParTextKeepsTheFirstCharacterAttribute) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(0, 3);  // header cells are bold
    ASSERT_TRUE(e->SetParText(QStringLiteral("Neu")));
    const Paragraph &p = e->GetCell(0, 3)->pars[0];
    EXPECT_EQ(p.text, QStringLiteral("Neu"));
    EXPECT_TRUE(d.charAttrs[p.attrAt(0)].has(StyleBold));
}

// "\r\n" and "\r" each start one new paragraph, so the cell gains two, and the caret ends in the
// last one at index before + 1. In the body, "\n" also splits the paragraph: "a\nb" at the start
// gives "a" and "bAngebot…".
TEST_F(EditorTest, ParagraphBreaksInCellsAndBody) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(2, 3);
    e->ProtectProp = 0;
    const size_t before = e->GetCell(2, 3)->pars.size();
    ASSERT_TRUE(e->InputString(QStringLiteral("eins\r\nzwei\rdrei")));
    EXPECT_EQ(e->GetCell(2, 3)->pars.size(), before + 2);
    EXPECT_EQ(e->caret().par.par, int(before) + 1);
    const size_t blocks = d.body.size();
    e->CPMoveTextStart();
    ASSERT_TRUE(e->InputString(QStringLiteral("a\nb")));
    EXPECT_EQ(d.body.size(), blocks + 1);
    EXPECT_EQ(std::get<Paragraph>(d.body[0]).text, QStringLiteral("a"));
    EXPECT_TRUE(std::get<Paragraph>(d.body[1]).text.startsWith(QStringLiteral("bAngebot")));
}

// Whole documents are compared through their written RTF. Each step outside a bracket is undone
// separately, while everything between BeginUpdate and EndUpdate is undone in one step. After that
// nothing remains to undo, since the first two steps were already undone.
TEST_F(EditorTest, UndoRestoresEachStepAndTheBracketMakesOne) {
    const QByteArray original = writeRtf(d);
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(1, 3);
    e->ProtectProp = 0;
    ASSERT_TRUE(e->InputString(QStringLiteral("X")));
    ASSERT_TRUE(e->InsertRow());
    ASSERT_TRUE(e->Undo());
    EXPECT_EQ(e->GetTableRowCount(), 3);
    ASSERT_TRUE(e->Undo());
    EXPECT_EQ(writeRtf(d), original);

    e->BeginUpdate();
    e->MoveToCell(1, 3);
    e->InputString(QStringLiteral("Y"));
    e->InsertRow();
    e->DeleteRow(1);
    e->CombineCells();
    e->EndUpdate();
    EXPECT_NE(writeRtf(d), original);
    ASSERT_TRUE(e->Undo());
    EXPECT_EQ(writeRtf(d), original);
    EXPECT_FALSE(e->CanUndo());
}

// Deleting the only row removes the table itself, and Undo restores it byte for byte.
TEST_F(EditorTest, UndoOfDeletingTheLastRowBringsTheTableBack) {
    Document small;
    Editor ed(small);
    ed.createTable(QStringLiteral("ta"), {5000, 5000}, 1);
    const QByteArray before = writeRtf(small);
    ASSERT_TRUE(ed.DeleteRow());
    EXPECT_EQ(small.tableCount(), 0);
    ASSERT_TRUE(ed.Undo());
    EXPECT_EQ(writeRtf(small), before);
}

// Searching forward from the start finds "Stk" in row 1, column 2 first; "Kupferrohr" in column 3
// comes after it. Searching backward from the end reaches the title at block 0, position 0.
TEST_F(EditorTest, FinderSearchesBothWays) {
    e->finderToStart();
    ASSERT_TRUE(e->finderFind(QStringLiteral("Stk"), true));
    EXPECT_TRUE(e->InTable());
    EXPECT_EQ(e->GetSelectionAsString(), QStringLiteral("Stk"));
    const Caret first = e->finderPos();
    ASSERT_TRUE(e->finderFind(QStringLiteral("Kupferrohr"), true));
    EXPECT_GT(e->finderPos(), first);
    e->finderToEnd();
    ASSERT_TRUE(e->finderFind(QStringLiteral("Angebot"), false));
    EXPECT_EQ(e->finderPos().par.block, 0);
    EXPECT_EQ(e->finderPos().pos, 0);
    EXPECT_FALSE(e->finderFind(QStringLiteral("gibt es nicht"), true));
}

// The text of the RTF paragraph goes in at the caret without a break: "fett normal" is 11
// characters, so the caret ends at 11. Only "fett" is bold, and character 6 is the 'o' of
// "normal". Undo removes the whole insertion.
TEST_F(EditorTest, InputRtfKeepsFormattingAtTheCaret) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(2, 3);
    e->ProtectProp = 0;
    e->CPMoveLineStart();
    ASSERT_TRUE(e->InputRtf("{\\rtf1\\ansi{\\b fett} normal\\par}"));
    const Paragraph &p = e->GetCell(2, 3)->pars[0];
    EXPECT_TRUE(p.text.startsWith(QStringLiteral("fett normalKupfer")));
    EXPECT_TRUE(d.charAttrs[p.attrAt(0)].has(StyleBold));
    EXPECT_FALSE(d.charAttrs[p.attrAt(6)].has(StyleBold));
    EXPECT_EQ(e->caret().pos, 11);
    ASSERT_TRUE(e->Undo());
    EXPECT_TRUE(e->GetCell(2, 3)->pars[0].text.startsWith(QStringLiteral("Kupfer")));
}

// Under ppParProtected, attribute changes to protected cell (1, 0) are refused, except one that
// only clears protection. Once the cell is unprotected, the width change goes through.
// ppDontProtectAttributes lets changes reach protected cell (1, 5).
TEST_F(EditorTest, CellAttributesFollowTheSwitchButProtectionAlwaysChanges) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(1, 0);
    e->ProtectProp = ppParProtected;
    EXPECT_FALSE(e->changeCellAttr([](CellAttr &a) { a.widthPct = 1234; }));
    EXPECT_TRUE(e->changeCellAttr([](CellAttr &a) { a.protectedCell = false; }));
    EXPECT_FALSE(e->GetCell(1, 0)->attr.protectedCell);
    EXPECT_TRUE(e->changeCellAttr([](CellAttr &a) { a.widthPct = 1234; }));
    e->ProtectProp = ppParProtected | ppDontProtectAttributes;
    EXPECT_TRUE(e->changeCellAttr([](CellAttr &a) { a.background = 0xC0C0C0; a.shading = 30; }, 1, 5));
}

// The row page break is checked after a write and a read: it sits on the first paragraph of the
// row's first cell, and row 1 stays without it.
TEST_F(EditorTest, RowPageBreakIsWrittenAndRead) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(2, 3);
    ASSERT_TRUE(e->setRowPageBreak(true));
    Document back;
    ASSERT_TRUE(readRtf(writeRtf(d), back).ok);
    const Table *t = back.table(1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(back.parAttrs[t->rows[2].cells[0].pars[0].parAttr].pageBreakBefore);
    EXPECT_FALSE(back.parAttrs[t->rows[1].cells[0].pars[0].parAttr].pageBreakBefore);
}

// The three paragraphs are "eins", "zwei" and "drei". Offset 2 with length 6 covers "ns" (2), the
// break (1) and "zwe" (3), so the break counts as one offset, and what remains, "ei" and "i",
// joins into "eii". GetAllText ends every paragraph with CR LF.
TEST_F(EditorTest, DeletingAcrossBodyParagraphsJoinsThem) {
    Document small;
    Editor ed(small);
    ed.InputString(QStringLiteral("eins\rzwei\rdrei"));
    ed.SetSelPosLen(2, 6);  // "ns", the break, "zwe"
    ASSERT_TRUE(ed.ClearSelection());
    ASSERT_EQ(small.body.size(), 2u);
    EXPECT_EQ(std::get<Paragraph>(small.body[0]).text, QStringLiteral("eii"));
    EXPECT_EQ(ed.GetAllText(), QStringLiteral("eii\r\ndrei\r\n"));
}

// After a failed load the message is filled in, the body holds a single block with no table, and
// the undo history is empty.
TEST_F(EditorTest, FailedLoadLeavesAnEmptyDocument) {
    QString msg;
    EXPECT_FALSE(e->loadRtf("kein rtf", &msg));
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(d.body.size(), 1u);
    EXPECT_EQ(d.tableCount(), 0);
    EXPECT_FALSE(e->CanUndo());
}

// At the end of the body a table in the RTF arrives as a real table. GetAllText joins its cells
// with a tab and ends the row with CR LF, and Undo removes the table.
TEST_F(EditorTest, RtfWithATableGoesInWholeInBodyText) {
    e->CPMoveTextEnd();
    const int tables = d.tableCount();
    ASSERT_TRUE(e->InputRtf("{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard danach\\par}"));
    EXPECT_EQ(d.tableCount(), tables + 1);
    EXPECT_TRUE(e->GetAllText().contains(QStringLiteral("a\tb\r\ndanach")));
    ASSERT_TRUE(e->Undo());
    EXPECT_EQ(d.tableCount(), tables);
}

// Inside a cell the table content becomes paragraphs: "a" is a paragraph of its own, and "b" joins
// the cell's old text at the caret.
TEST_F(EditorTest, RtfWithATableBecomesParagraphsInACell) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(2, 3);
    e->ProtectProp = 0;
    const int tables = d.tableCount();
    ASSERT_TRUE(e->InputRtf("{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row}"));
    EXPECT_EQ(d.tableCount(), tables);
    const Cell *c = e->GetCell(2, 3);
    ASSERT_GE(c->pars.size(), 2);
    EXPECT_EQ(c->pars[0].text, QStringLiteral("a"));
    EXPECT_TRUE(c->pars[1].text.startsWith(QStringLiteral("bKupfer")));
}

TEST_F(EditorTest, LineTextAndTextWithoutLineEnds) {
    EXPECT_EQ(e->GetLineText(0), QStringLiteral("Angebot Nr. 4711 – Müller & Söhne {GmbH}"));
    EXPECT_EQ(e->GetLineText(1), QStringLiteral("Pos."));
    EXPECT_TRUE(e->GetLineText(100000).isEmpty());
    EXPECT_FALSE(e->GetAllTextNoCR().contains(QChar(u'\n')));
    EXPECT_TRUE(e->GetAllTextNoCR().startsWith(QStringLiteral("Angebot Nr. 4711 – Müller & Söhne {GmbH}Pos.\tMenge")));
}

// Once the table is erased directly, the editor finds no table for its caret. Table operations are
// refused, while typing succeeds outside any table.
TEST_F(EditorTest, ACaretLeftBehindByOutsideChangesIsPutBack) {
    e->MoveToTable(QStringLiteral("ta"));
    e->MoveToCell(2, 5);
    d.body.erase(d.body.begin() + 1);  // the table goes behind the editor's back
    EXPECT_EQ(e->GetTableColCount(), 0);
    EXPECT_FALSE(e->InsertRow());
    EXPECT_FALSE(e->CombineCells());
    EXPECT_TRUE(e->InputString(QStringLiteral("x")));
    EXPECT_FALSE(e->InTable());
}
