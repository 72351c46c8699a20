/*
 * Shows output pages as thumbnails in the fixed-size TVorschau dialog and serves as the engine's
 * preview device. VorschauAnzeige collects bytes into lines and hands them to the dialog's
 * VorschauSeiten. At a page feed that fills a block of 14 pages it blocks in TVorschau::warten
 * until "&Weiter" or "&Abbruch" is pressed. The expected order is oeffnen, then schreibe and
 * naechsteSeite, then zeigeUndWarte and schliessen; without an open window, schreibe,
 * naechsteSeite, zeigeUndWarte and schliessen do nothing.
 */
#include "foundation/ui/vorschau.h"

#include "foundation/ausgabe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace foundation {

namespace {

class Malflaeche : public QWidget {
public:
    // Paints by calling the given function, so TVorschau decides what the box shows.
    Malflaeche(QWidget *parent, std::function<void(QPainter &)> malen) : QWidget(parent), malen_(std::move(malen)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        malen_(p);
    }

private:
    std::function<void(QPainter &)> malen_;
};

} // namespace

TVorschau::TVorschau(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Druck-Vorschau"));
    // No close button in the title bar; closing is left to closeEvent.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(640, 440);
    box_ = new Malflaeche(this, [this](QPainter &p) {
        // Before setzeAktiv(true) and after setzeAktiv(false) the box stays white.
        if (aktiv_)
            seiten_.zeichne(p);
        else
            p.fillRect(0, 0, VorschauSeiten::kBreite, VorschauSeiten::kHoehe, Qt::white);
    });
    box_->setGeometry(15, 32, VorschauSeiten::kBreite, VorschauSeiten::kHoehe);
    weiter_ = new QPushButton(QStringLiteral("&Weiter"), this);
    abbruch_ = new QPushButton(QStringLiteral("&Abbruch"), this);
    weiter_->setGeometry(200, 360, 100, 28);
    abbruch_->setGeometry(340, 360, 100, 28);
    connect(weiter_, &QPushButton::clicked, this, [this] { antwort_ = 1; });
    // Only "&Abbruch" allows the window to close; "&Weiter" just ends the current wait.
    connect(abbruch_, &QPushButton::clicked, this, [this] {
        antwort_ = 2;
        darfSchliessen_ = true;
    });
}

void TVorschau::setzeAktiv(bool a)
{
    aktiv_ = a;
    box_->update();
}

QImage TVorschau::raster()
{
    QImage img(VorschauSeiten::kBreite, VorschauSeiten::kHoehe, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (aktiv_) {
        QPainter p(&img);
        seiten_.zeichne(p);
    }
    return img;
}

bool TVorschau::warten()
{
    // Reset so that a press from an earlier block is not taken as this block's answer.
    antwort_ = 0;
    box_->update();
    // QPointer guards against the owner being destroyed while events run.
    QPointer<QWidget> besitzer = parentWidget();
    if (besitzer)
        besitzer->setEnabled(false);
    setEnabled(true);
    QEventLoop schleife;
    // Waits at most 50 ms per pass, so a window hidden without any further event is still noticed.
    while (antwort_ == 0 && isVisible())
        schleife.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
    if (besitzer)
        besitzer->setEnabled(true);
    if (antwort_ == 0) // the window went away: like "&Abbruch"
        antwort_ = 2;
    return antwort_ == 2;
}

void TVorschau::closeEvent(QCloseEvent *e)
{
    // Ignoring the close request keeps the window open until "&Abbruch" has been pressed.
    if (darfSchliessen_)
        e->accept();
    else
        e->ignore();
}

// ---------------------------------------------------------------- device

int vorschau_seitenzeilen_a4(const DruckerSatz &satz)
{
    constexpr int kAufloesung = 600;
    constexpr int kA4Hoehe = 7016; // 297 mm at 600 dpi
    const SatzSchrift s = satz.schrift(1);
    // Font 1 of the record; Courier New when it has no name, and 10 points when its size is not
    // positive.
    QFont f(QString::fromLatin1(s.beschreibung.name.isEmpty() ? QByteArray("Courier New") : s.beschreibung.name));
    // Points to pixels at 600 dpi: 10 points give 10 × 600 / 72 ≈ 83.3, rounded to 83 pixels, and
    // never less than 1.
    f.setPixelSize(std::max(1, int(std::lround((s.groesse > 0 ? s.groesse : 10) * kAufloesung / 72.0))));
    f.setBold(s.beschreibung.gewicht > 400);
    f.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetrics fm(f);
    DruckerMetrik m;
    m.tmHeight = fm.ascent() + fm.descent();
    m.tmExternalLeading = std::max(0, fm.leading());
    m.tmDescent = fm.descent();
    m.seitenhoehe = kA4Hoehe;
    m.vertikaleAufloesung = kAufloesung;
    const int n = drucknettoAusMetrik(m, satz);
    // A non-positive result falls back to the preview's 72 lines per page.
    return n > 0 ? n : VorschauSeiten::kZeilen;
}

int VorschauAnzeige::seitenzeilen(const DruckerSatz &satz)
{
    // An installed measure takes precedence over the A4 estimate.
    return seitenzeilenRechner ? seitenzeilenRechner(satz) : vorschau_seitenzeilen_a4(satz);
}

bool VorschauAnzeige::oeffnen(int)
{
    // The lines-per-page argument is not used; a page holds VorschauSeiten::kZeilen lines.
    fenster_ = std::make_unique<TVorschau>(QApplication::activeWindow());
    fenster_->seiten().leeren();
    offen_.clear();
    fenster_->show();
    fenster_->setzeAktiv(true);
    // Lets the new window appear before the job writes its first line.
    QApplication::processEvents();
    return true;
}

void VorschauAnzeige::schreibe(const QByteArray &bytes)
{
    if (!fenster_)
        return;
    for (char c : bytes) {
        if (c == '\n') {
            fenster_->seiten().schreibeZeile(offen_);
            offen_.clear();
        } else if (c != '\r' && offen_.size() < 128) {
            offen_ += c;
        }
    }
}

bool VorschauAnzeige::naechsteSeite()
{
    if (!fenster_)
        return false;
    if (!offen_.isEmpty()) { // a line without its end still belongs to this page
        fenster_->seiten().schreibeZeile(offen_);
        offen_.clear();
    }
    // With fewer than 14 pages the next page continues in the same block without waiting.
    if (!fenster_->seiten().seitenvorschub())
        return true;
    // "&Abbruch" returns false so that the engine ends the job.
    if (fenster_->warten())
        return false;
    // After "&Weiter" the next block starts empty at page 1.
    fenster_->seiten().leeren();
    fenster_->update();
    return true;
}

void VorschauAnzeige::zeigeUndWarte()
{
    if (!fenster_)
        return;
    if (!offen_.isEmpty()) {
        fenster_->seiten().schreibeZeile(offen_);
        offen_.clear();
    }
    // The last block stays on screen until a button is pressed; which button it was is not passed
    // on.
    fenster_->warten();
}

void VorschauAnzeige::schliessen()
{
    if (!fenster_)
        return;
    // Painting is switched off before the window is destroyed.
    fenster_->setzeAktiv(false);
    fenster_.reset();
}

} // namespace foundation
