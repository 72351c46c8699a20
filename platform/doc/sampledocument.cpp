/*
 * Builds a fixed quotation-like document for tests and benchmarks: a bold title paragraph, a table
 * named "ta" with a header row and rows 1 to rows, a totals paragraph holding a double rule and a
 * small PNG, and a paragraph with a file-name field. Each character and paragraph attribute is
 * interned once, and its index is reused for every run and paragraph that needs it. Tests on the
 * row number modulo 7, 10, 11, 25, 50, 100 and 200 switch on the varied cases. Two headers, a
 * footer with page and carry-over fields, the title-page flag and five named data streams complete
 * the document.
 */
#include "platform/doc/sampledocument.h"

#include "platform/doc/suitedialect.h"

namespace doc {

namespace {
// The paragraph gets one run starting at 0 with attr, and the text is inserted under that same
// attribute.
Paragraph textPar(Document &d, const QString &t, int attr, int parAttr) {
    Paragraph p;
    p.parAttr = parAttr;
    p.runs = {{0, attr}};
    p.insertText(0, t, attr);
    return p;
}
}  // namespace

Document makePositionDocument(int rows) {
    Document d;
    d.body.clear();
    CharAttr normal;
    normal.font = QStringLiteral("Arial");
    normal.sizeHalfPt = 20;
    // intern returns an index into the document's attribute table; runs and paragraphs store that
    // index. The bold, protected and Times variants below are copies of this base with one or two
    // fields changed.
    const int aNormal = d.charAttrs.intern(normal);
    CharAttr bold = normal;
    bold.styles |= StyleBold;
    const int aBold = d.charAttrs.intern(bold);
    CharAttr prot = normal;
    prot.styles |= StyleProtected;
    prot.color = 0x800000;
    const int aProt = d.charAttrs.intern(prot);
    CharAttr umlaut = normal;
    umlaut.font = QStringLiteral("Times New Roman");
    umlaut.sizeHalfPt = 24;
    const int aTimes = d.charAttrs.intern(umlaut);

    ParAttr left;
    const int pLeft = d.parAttrs.intern(left);
    ParAttr right;
    right.align = Align::Right;
    const int pRight = d.parAttrs.intern(right);
    ParAttr dec;
    // A decimal tab at 2000 and a right tab with dot leader at 4000 serve the description column,
    // whose text contains a tab.
    dec.tabs = {{2000, TabKind::Decimal, TabFill::None}, {4000, TabKind::Right, TabFill::Dots}};
    dec.spaceAfter = 60;
    const int pDec = d.parAttrs.intern(dec);
    ParAttr brk = right;
    brk.pageBreakBefore = true;
    const int pBreak = d.parAttrs.intern(brk);

    d.body.emplace_back(textPar(d, QStringLiteral("Angebot Nr. 4711 – Müller & Söhne {GmbH}"), aBold, pLeft));

    Table t;
    t.name = QStringLiteral("ta");
    // The six widths add up to 10000, the value the single cell of a combined row gets, so every
    // row has the same total.
    const int widths[6] = {800, 1000, 700, 4900, 1300, 1300};
    const QString heads[6] = {"Pos.", "Menge", "ME", "Bezeichnung", "EP", "GP"};
    BorderLine line{10, 0, kNoColor, 0};
    // r runs from 0 to rows inclusive, so the table has rows + 1 rows, and row 0 is the header.
    for (int r = 0; r <= rows; ++r) {
        Row row;
        row.gap = 70;
        row.headerRow = r == 0;
        const bool combined = r > 0 && r % 50 == 0;  // a text row or rule row now and then
        const int cells = combined ? 1 : 6;
        for (int c = 0; c < cells; ++c) {
            Cell cell;
            // On rows where r % 7 == 3 (row 3, for example), column 3 loses 100 and column 4 gains
            // 100, giving 4800 and 1400 and leaving the sum at 10000.
            cell.attr.widthPct = combined ? 10000 : widths[c] + (r % 7 == 3 && c == 3 ? -100 : 0) + (r % 7 == 3 && c == 4 ? 100 : 0);
            if (r % 11 == 5 && !combined) cell.attr.widthTw = 500 + c * 100;  // absolute widths on some rows
            cell.attr.protectedCell = !combined && (c == 0 || c == 5);
            cell.attr.borders.left = cell.attr.borders.right = cell.attr.borders.top = cell.attr.borders.bottom = line;
            // Every tenth row is shaded, and that includes the combined rows at multiples of 50.
            if (r % 10 == 0 && r > 0) { cell.attr.background = 0xC0C0C0; cell.attr.shading = 3000; }
            QString text;
            int attr = aNormal;
            int pa = (c == 0 || c == 1 || c == 4 || c == 5) ? pRight : pLeft;
            if (r == 0) { text = heads[c]; attr = aBold; }
            else if (combined) text = QStringLiteral("Zwischentext für Zeile %1: Äpfel, Öl, Übergröße, €").arg(r);
            else switch (c) {
                // A position number is r / 100 + 1, a dot, then r % 100 as two digits: row 7 gives
                // "1.07", row 123 gives "2.23".
                case 0: text = QStringLiteral("%1.%2").arg(r / 100 + 1).arg(r % 100, 2, 10, QChar(u'0')); attr = aProt; break;
                case 1: text = QString::number(1 + r % 17) + QStringLiteral(".00"); break;
                case 2: text = r % 3 ? QStringLiteral("Stk") : QStringLiteral("m²"); break;
                case 3: text = QStringLiteral("Kupferrohr %1 mm\tgelötet, inkl. Befestigung").arg(10 + r % 40); pa = pDec; attr = r % 5 ? aNormal : aTimes; break;
                case 4: text = QString::number(12.5 + r % 13, 'f', 2); break;
                // Row 2 gives quantity 3.00, unit price 14.50 and total 3 × 14.5 = "43.50"; the
                // cycles of 17 and 13 make quantity and price vary independently.
                case 5: text = QString::number((1 + r % 17) * (12.5 + r % 13), 'f', 2); attr = aProt; break;
            }
            // Multiples of 200 are also multiples of 50, so this always lands on the single cell
            // of a combined row.
            if (r > 0 && r % 200 == 0 && c == 0) pa = pBreak;
            cell.pars.clear();
            cell.pars.push_back(textPar(d, text, attr, pa));
            // Combined rows at multiples of 100 begin with a line object built from its class
            // name, with width -1 and height 300.
            if (combined && r % 100 == 0) {
                TextObject o;
                makeLineObject(QStringLiteral("TWPOHorzLineTab"), -1, 300, o);
                cell.pars.front().insertObject(0, o, attr);
            }
            // Applies to rows 1, 26, 51 and so on; the open and close markers bracket the word
            // "Name".
            if (!combined && c == 3 && r % 25 == 1) {
                // A second paragraph in the description with a merge field.
                Paragraph p2 = textPar(d, QStringLiteral("Kunde: "), aNormal, pLeft);
                TextObject open;
                open.kind = ObjKind::wpobjMergeField;
                open.pair = PairMode::Open;
                open.name = QStringLiteral("KUNDE");
                TextObject close = open;
                close.pair = PairMode::Close;
                p2.insertObject(p2.length(), open, aNormal);
                p2.insertText(p2.length(), QStringLiteral("Name"), aNormal);
                p2.insertObject(p2.length(), close, aNormal);
                cell.pars.push_back(p2);
            }
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    d.body.emplace_back(std::move(t));

    Paragraph after = textPar(d, QStringLiteral("Summe netto "), aNormal, pLeft);
    TextObject dbl;
    makeLineObject(QStringLiteral("TWPOHorzDoppelLine"), 0, 0, dbl);
    after.insertObject(after.length(), dbl, aNormal);
    TextObject pic;
    pic.kind = ObjKind::wpobjImage;
    pic.picture.type = PictureType::Png;
    // The pixel size is 2 × 3, and the goal and object sizes of 300 × 450 keep the same ratio.
    pic.picture.data = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200000002000000030806000000b9eadea70000000d49444154789c63f8cf"
        "c0f01f0007ff02fe5b8d8f6f0000000049454e44ae426082");
    pic.picture.pixelWidth = 2;
    pic.picture.pixelHeight = 3;
    pic.picture.goalWidth = 300;
    pic.picture.goalHeight = 450;
    pic.Width = 300;
    pic.Height = 450;
    pic.fileExt = QStringLiteral(".png");
    pic.streamName = QStringLiteral("Logo");
    after.insertObject(after.length(), pic, aNormal);
    d.body.emplace_back(std::move(after));
    Paragraph fieldPar = textPar(d, QStringLiteral("Datei: "), aNormal, pLeft);
    TextObject f;
    f.kind = ObjKind::wpobjTextObject;
    f.name = QStringLiteral("DATEINAME");
    fieldPar.insertObject(fieldPar.length(), f, aNormal);
    d.body.emplace_back(std::move(fieldPar));

    // Three stories are added: a header for all pages, a header for the first page, and a footer
    // whose range is left at its default.
    HeaderFooter h;
    h.range = HFRange::AllPages;
    h.story.emplace_back(textPar(d, QStringLiteral("Kopfzeile Firma Müller"), aBold, pLeft));
    d.headersFooters.push_back(h);
    HeaderFooter hf1;
    hf1.range = HFRange::FirstPage;
    hf1.story.emplace_back(textPar(d, QStringLiteral("Erste Seite"), aNormal, pLeft));
    d.headersFooters.push_back(hf1);
    HeaderFooter foot;
    foot.footer = true;
    Paragraph fp = textPar(d, QStringLiteral("Seite "), aNormal, pRight);
    TextObject page;
    page.kind = ObjKind::wpobjTextObject;
    page.name = QStringLiteral("PAGE");
    // The dialect's writer emits a single text object's params as the field result, so the page
    // field is written with "1" as its text.
    page.params = QStringLiteral("1");
    fp.insertObject(fp.length(), page, aNormal);
    TextObject ueb;
    ueb.kind = ObjKind::wpobjTextObject;
    ueb.name = QStringLiteral("UEBERTRAG");
    fp.insertObject(fp.length(), ueb, aNormal);
    foot.story.emplace_back(std::move(fp));
    d.headersFooters.push_back(foot);
    d.page.titlePage = true;

    // There is one byte per table row. Index 0 (the header) stays 0, combined rows get 1 and the
    // others get 9, using the same i % 50 test as the table.
    QByteArray tm(rows + 1, '\0');
    for (int i = 1; i <= rows; ++i) tm[i] = char(i % 50 == 0 ? 1 : 9);
    // Four zero bytes followed by the row count as decimal text, for example "2" when rows is 2.
    d.setStream(QStringLiteral("TMZahl"), QByteArray::fromHex("00000000") + QByteArray::number(rows));
    d.setStream(QStringLiteral("TM"), tm);
    d.setStream(QStringLiteral("PosDaten"), QByteArray(4000, '\x5a'));
    d.setStream(QStringLiteral("MatBlock"), QByteArray());
    d.setStream(QStringLiteral("DokInfo"), QByteArray("\xc8\x01\x00\x00\x00", 5));
    return d;
}

}  // namespace doc
