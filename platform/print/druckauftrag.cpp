/*
 * Records a document's pages as drawing commands while the caller writes them, and produces output
 * only when the document ends: a PDF file, one or more print-service jobs, or nothing in
 * record-only mode. seiteGeometrie sets the page size and resolution, and beginneDokument computes
 * them again. Text is measured with the same fonts that zeichneSeite later draws with. The current
 * font is kept as an index into the recording's font list, and each text command stores that
 * index.
 */
#include "platform/print/druckauftrag.h"

#include "platform/print/schriften.h"
#include "platform/sys/sys.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <malloc.h>

#include <cmath>

namespace platform::print {

QStringList druckernamen() { return QPrinterInfo::availablePrinterNames(); }

QString standarddrucker() { return QPrinterInfo::defaultPrinterName(); }

namespace {

// The print engine's key for extra CUPS options (name, value pairs); Qt's
// own CUPS support uses it for the same purpose.
constexpr auto kCupsOptionen = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A4 with no margins, so PDF and record-only pages get the full sheet.
QPageLayout a4(bool quer)
{
    return QPageLayout(QPageSize(QPageSize::A4), quer ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

Druckauftrag::Druckauftrag()
{
    // The bin table is read from the installation directory; without the file every lookup gives
    // an empty slot.
    schaechte_.laden(QDir(sys::installationDir()).filePath(QString::fromLatin1(kSchachtDatei)));
    seiteGeometrie();
    // schriftIndex_ is still -1 here, so setzeSchrift does not return early: it registers the
    // default font as the recording's first font and builds its metrics.
    setzeSchrift(schrift_);
}

Druckauftrag::~Druckauftrag() = default;

bool Druckauftrag::waehleDrucker(const QString &name)
{
    // An empty name takes the current default printer without checking it. A named printer must be
    // known to the print service, otherwise the selection stays as it was.
    if (name.isEmpty()) {
        drucker_ = standarddrucker();
        return true;
    }
    if (QPrinterInfo::printerInfo(name).isNull())
        return false;
    drucker_ = name;
    return true;
}

void Druckauftrag::setzeQuerformat(bool quer)
{
    quer_ = quer;
    // While a document is open the recorded page size stays fixed; the new orientation still
    // reaches the output.
    if (!offen_)
        seiteGeometrie();
}

bool Druckauftrag::setzeSchacht(int schacht)
{
    // PDF and record-only output accept any bin. For a printer, the table must name a slot for
    // this bin and printer, else the bin stays unchanged.
    if (pdf_.isEmpty() && !nurAufzeichnen_ && schaechte_.slot(drucker_, schacht).isEmpty())
        return false;
    schacht_ = schacht;
    // A bin chosen before anything is on the page applies to that page.
    if (seiteOffen_ && !a_.seiten.empty() && a_.seiten.back().befehle.empty())
        a_.seiten.back().schacht = schacht;
    return true;
}

void Druckauftrag::seiteGeometrie()
{
    // Without a printer to ask (PDF, record-only or none selected), the page is the full A4 sheet
    // at 600 pixels per inch, about 4961 by 7016 pixels upright.
    if (!pdf_.isEmpty() || nurAufzeichnen_ || drucker_.isEmpty()) {
        const QPageLayout l = a4(quer_);
        a_.aufloesung = kPdfAufloesung;
        const QRect r = l.fullRectPixels(kPdfAufloesung);
        a_.breite = r.width();
        a_.hoehe = r.height();
        return;
    }
    // For a printer, the printable area (paper minus the printer's margins) at its high
    // resolution.
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(drucker_);
    p.setPageOrientation(quer_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    a_.aufloesung = p.resolution();
    const QRect r = p.pageLayout().paintRectPixels(p.resolution());
    a_.breite = r.width();
    a_.hoehe = r.height();
}

bool Druckauftrag::beginneDokument(const QString &titel)
{
    if (offen_)
        return false;
    titel_ = titel;
    // The font survives the reset. The recording's font list is cleared, and with schriftIndex_ at
    // -1 setzeSchrift registers the font again and rebuilds its metrics at the resolution just
    // computed.
    const Schrift f = schrift_;
    a_ = Aufzeichnung{};
    seiteGeometrie();
    schriftIndex_ = -1;
    setzeSchrift(f);
    offen_ = true;
    // The first page is opened at once, so output right after beginneDokument needs no
    // beginneSeite.
    return beginneSeite();
}

bool Druckauftrag::beginneSeite()
{
    if (!offen_)
        return false;
    Seite s;
    s.schacht = schacht_;
    a_.seiten.push_back(std::move(s));
    seiteOffen_ = true;
    return true;
}

bool Druckauftrag::beendeSeite()
{
    if (!offen_ || !seiteOffen_)
        return false;
    // Ending only closes the page: it stays in the list, and further output still goes to it until
    // the next beginneSeite.
    seiteOffen_ = false;
    return true;
}

// Before any document this creates a page that beginneDokument later discards with the rest of the
// recording.
Seite &Druckauftrag::seite()
{
    // Output outside a page still lands on the last page.
    if (a_.seiten.empty())
        a_.seiten.emplace_back();
    return a_.seiten.back();
}

QString Druckauftrag::beendeDokument()
{
    if (!offen_)
        return QStringLiteral("Kein Dokument offen");
    offen_ = false;
    seiteOffen_ = false;
    // A page begun after the last page end but never written stays out.
    if (a_.seiten.size() > 1 && a_.seiten.back().befehle.empty() && a_.seiten.back().hintergrund.isEmpty())
        a_.seiten.pop_back();
    // Record-only mode keeps the pages in aufzeichnung() and reports success without touching a
    // device.
    if (nurAufzeichnen_)
        return {};
    return pdf_.isEmpty() ? ausgebenDrucker() : ausgebenPdf();
}

QString Druckauftrag::ausgebenPdf()
{
    // Qt's PDF engine compresses every page through two fresh buffers of
    // several megabytes; with glibc's default trimming each page gives the
    // memory back to the system and faults it in again, which costs more than
    // the drawing. Keep freed memory in the heap instead.
    static const bool heapBehalten = [] {
        // Runs once per process through the static initializer; both limits then hold for all
        // later allocations.
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        return true;
    }();
    (void)heapBehalten;
    QPdfWriter w(pdf_);
    w.setResolution(a_.aufloesung);
    // Resolution and layout match what seiteGeometrie recorded for PDF, so the commands need no
    // scaling.
    w.setPageLayout(a4(quer_));
    w.setCreator(QStringLiteral("ZORVIMATIK"));
    w.setTitle(titel_);
    QPainter p;
    if (!p.begin(&w))
        return QStringLiteral("Die Datei %1 kann nicht geschrieben werden").arg(pdf_);
    for (int i = 0; i < int(a_.seiten.size()); ++i) {
        // The writer starts with one page, so a new page is added only from the second page on.
        if (i > 0)
            w.newPage();
        zeichneSeite(p, a_, i, bilder_);
    }
    if (!p.end())
        return QStringLiteral("Die Datei %1 kann nicht geschrieben werden").arg(pdf_);
    return {};
}

QString Druckauftrag::ausgebenDrucker()
{
    std::vector<QString> slotJeSeite;
    // Bin 0 means no change and gets an empty slot, which is the printer's default; a bin without
    // a table entry also gives an empty slot.
    for (const Seite &s : a_.seiten)
        slotJeSeite.push_back(s.schacht ? schaechte_.slot(drucker_, s.schacht) : QString());
    // Example: slots "", "", "A" with two copies give the parts pages 0–1, page 2, pages 0–1, page
    // 2, each printed once. A single slot gives one job with the copy count set on it.
    for (const Teilauftrag &t : teileAuftrag(slotJeSeite, kopien_)) {
        QPrinter pr(QPrinter::HighResolution);
        pr.setPrinterName(drucker_);
        // A failing part returns at once; parts already sent stay with the print service.
        if (!pr.isValid())
            return QStringLiteral("Der Drucker %1 ist nicht verfügbar").arg(drucker_);
        pr.setDocName(titel_);
        pr.setPageOrientation(quer_ ? QPageLayout::Landscape : QPageLayout::Portrait);
        pr.setCopyCount(t.kopien);
        pr.setCollateCopies(true);
        if (!t.slot.isEmpty()) {
            // Appends the slot to the CUPS options the engine already holds instead of replacing
            // them.
            QStringList opt = pr.printEngine()->property(kCupsOptionen).toStringList();
            opt << QStringLiteral("InputSlot") << t.slot;
            pr.printEngine()->setProperty(kCupsOptionen, opt);
        }
        QPainter p;
        if (!p.begin(&pr))
            return QStringLiteral("Der Druckauftrag für %1 konnte nicht begonnen werden").arg(drucker_);
        // Recorded in the printer's pixels at this resolution; keep the scale
        // should the engine report another one for this job.
        const double f = double(pr.resolution()) / a_.aufloesung;
        if (f != 1.0)
            p.scale(f, f);
        for (int i = 0; i < t.anzahl; ++i) {
            if (i > 0)
                pr.newPage();
            zeichneSeite(p, a_, t.erste + i, bilder_);
        }
        if (!p.end())
            return QStringLiteral("Der Druckauftrag für %1 ist fehlgeschlagen").arg(drucker_);
    }
    return {};
}

void Druckauftrag::setzeSchrift(const Schrift &f)
{
    // Skips the rebuild when nothing changed; schriftIndex_ at -1 or a missing metrics object
    // forces one.
    if (f == schrift_ && schriftIndex_ >= 0 && fm_)
        return;
    schrift_ = f;
    schriftIndex_ = -1;
    // Each font is stored once: an equal font already in the list is reused, otherwise the font is
    // appended.
    for (int i = 0; i < int(a_.schriften.size()); ++i)
        if (a_.schriften[i] == f)
            schriftIndex_ = i;
    if (schriftIndex_ < 0) {
        a_.schriften.push_back(f);
        schriftIndex_ = int(a_.schriften.size()) - 1;
    }
    // Built at the recording's resolution, so metrics and widths are in the same device pixels as
    // the commands.
    qfont_ = qtSchrift(f, a_.aufloesung);
    fm_ = std::make_unique<QFontMetrics>(qfont_);
    raw_ = QRawFont::fromFont(qfont_);
    metrik_ = messeSchrift(qfont_);
}

int Druckauftrag::textbreite(const QString &text) const
{
    const Glyphen g = glyphen(raw_, text);
    // Fast path: the rounded sum of unshaped glyph advances. Texts with a missing glyph go through
    // QFontMetrics instead; the constructor's setzeSchrift always sets fm_.
    if (g.vollstaendig)
        return int(std::lround(g.breite));
    return fm_ ? fm_->horizontalAdvance(text) : 0;
}

void Druckauftrag::text(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    Zeichenbefehl b;
    b.art = Zeichenbefehl::Art::Text;
    b.x = x;
    b.y = y;
    // The command keeps the font index, not the font; zeichneSeite rebuilds the font from the
    // recording's list.
    b.schrift = schriftIndex_;
    b.text = text;
    seite().befehle.push_back(std::move(b));
}

void Druckauftrag::linie(int x1, int y1, int x2, int y2, int dicke)
{
    Zeichenbefehl b;
    b.art = Zeichenbefehl::Art::Linie;
    b.x = x1;
    b.y = y1;
    b.x2 = x2;
    b.y2 = y2;
    b.dicke = dicke;
    seite().befehle.push_back(std::move(b));
}

bool Druckauftrag::bild(const QString &datei, int x, int y, int breite, int hoehe, int zeile, int zeilen)
{
    // Loading here also fills the cache used when drawing; an unreadable file records nothing.
    if (bilder_.bild(datei).isNull())
        return false;
    Zeichenbefehl b;
    b.art = Zeichenbefehl::Art::Bild;
    b.x = x;
    b.y = y;
    // For pictures, x2 and y2 carry the width and height.
    b.x2 = breite;
    b.y2 = hoehe;
    b.zeile = zeile;
    b.zeilen = zeilen;
    b.text = datei;
    seite().befehle.push_back(std::move(b));
    return true;
}

bool Druckauftrag::hintergrundbild(const QString &datei, bool eigeneGroesse)
{
    if (bilder_.bild(datei).isNull())
        return false;
    Seite &s = seite();
    // A later call replaces the page's background. A page with a background counts as written for
    // beendeDokument even without commands.
    s.hintergrund = datei;
    s.hintergrundEigeneGroesse = eigeneGroesse;
    return true;
}

} // namespace platform::print
