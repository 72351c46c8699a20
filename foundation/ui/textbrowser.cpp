/*
 * Shows a list of DOS byte lines read-only in a QPlainTextEdit, converted for display by
 * textbrow_anzeige. TTextBrow keeps the raw lines in zeilen_ and renders them again whenever a
 * right click on the view switches the OEM font. Its buttons offer clipboard, select all, go to
 * line, search through TFFind, printing through a process-wide hook and close. TFFind and the
 * browser share the last search text in letzter_suchtext. zeige_textdatei reads a file, fits the
 * view to the screen and runs the browser modally.
 */
#include "foundation/ui/textbrowser.h"

#include "foundation/ui.h"
#include "foundation/ui/textbrowser_zeilen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

namespace foundation {

namespace {

// The function-local static holds one print hook for the whole process, shared by all browsers and
// replaced by setze_textbrowser_drucken.
TextbrowserDrucken &druckHook()
{
    static TextbrowserDrucken f;
    return f;
}

// The fixed fonts of the view: the normal one and the narrower OEM font.
QFont normaleSchrift()
{
    QFont f(QStringLiteral("Liberation Mono"), 9);
    f.setStyleHint(QFont::Monospace);
    return f;
}

QFont oemSchriftFont()
{
    QFont f(QStringLiteral("Liberation Mono"), 8);
    f.setStyleHint(QFont::Monospace);
    return f;
}

bool mitNT()
{
    // "/NT" anywhere after the program name, in any case, blocks every switch of the OEM font in
    // oem_schrift.
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        if (args[i].toUpper() == QLatin1String("/NT"))
            return true;
    return false;
}

// The go-to-line dialog "Gehezu".
long frageZeile(QWidget *parent, long anzahl, bool *ok)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Gehezu"));
    auto *lay = new QVBoxLayout(&d);
    lay->addWidget(new QLabel(QStringLiteral("Zeilennummer (1-%1)").arg(anzahl)));
    auto *feld = new QLineEdit(QStringLiteral("1"));
    feld->setMaxLength(10);
    // The validator and the 10-character limit keep the input a non-negative int. Zero and too
    // large numbers are clamped later by gehe_zu.
    feld->setValidator(new QIntValidator(0, 2147483647, feld));
    lay->addWidget(feld);
    auto *reihe = new QHBoxLayout;
    auto *okKnopf = new QPushButton(QStringLiteral("&Ok"));
    auto *abbruch = new QPushButton(QStringLiteral("&Abbruch"));
    okKnopf->setDefault(true);
    reihe->addWidget(okKnopf);
    reihe->addWidget(abbruch);
    lay->addLayout(reihe);
    QObject::connect(okKnopf, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(abbruch, &QPushButton::clicked, &d, &QDialog::reject);
    *ok = d.exec() == QDialog::Accepted;
    // The number is returned even on Abbruch, so the caller must check *ok. An empty field gives
    // 0.
    return feld->text().toLong();
}

} // namespace

void setze_textbrowser_drucken(TextbrowserDrucken f) { druckHook() = std::move(f); }

// ---------------------------------------------------------------- TFFind

TFFind::TFFind(TTextBrow *browser) : QDialog(browser), browser_(browser)
{
    setWindowTitle(QStringLiteral("Suchen"));
    resize(347, 174);
    auto *lay = new QVBoxLayout(this);
    // The field starts with the last search text.
    text_ = new QLineEdit(letzter_suchtext);
    text_->setMaxLength(80);
    lay->addWidget(text_);
    auto *richtung = new QGroupBox;
    auto *rl = new QHBoxLayout(richtung);
    vor_ = new QRadioButton(QStringLiteral("Vorwärts"));
    rueck_ = new QRadioButton(QStringLiteral("Rückwärts"));
    vor_->setChecked(true);
    rl->addWidget(vor_);
    rl->addWidget(rueck_);
    lay->addWidget(richtung);
    gross_ = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"));
    lay->addWidget(gross_);
    auto *reihe = new QHBoxLayout;
    auto *suchen = new QPushButton(QStringLiteral("&Suchen"));
    auto *abbruch = new QPushButton(QStringLiteral("&Abbruch"));
    suchen->setDefault(true);
    reihe->addWidget(suchen);
    reihe->addWidget(abbruch);
    lay->addLayout(reihe);
    connect(suchen, &QPushButton::clicked, this, [this] { this->suchen(); });
    connect(abbruch, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFFind::suchen()
{
    const QString t = text_->text();
    // Empty text neither searches nor shows a message, and leaves the remembered text unchanged.
    if (t.isEmpty())
        return false;
    const bool gefunden = browser_->suche_im_browser(t, rueck_->isChecked(), gross_->isChecked());
    // The text is remembered whether or not it was found.
    letzter_suchtext = t;
    return gefunden;
}

// ---------------------------------------------------------------- TTextBrow

TTextBrow::TTextBrow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Textbrowser"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    viewer_ = new QPlainTextEdit;
    viewer_->setReadOnly(true);
    viewer_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    viewer_->setLineWrapMode(QPlainTextEdit::NoWrap);
    viewer_->setFont(normaleSchrift());
    // Mouse presses reach the viewport rather than the QPlainTextEdit itself, so the filter sits
    // on the viewport.
    viewer_->viewport()->installEventFilter(this);
    lay->addWidget(viewer_, 1);

    knoepfe_ = new QWidget;
    auto *kl = new QHBoxLayout(knoepfe_);
    spalteLabel_ = new QLabel;
    zeileLabel_ = new QLabel;
    kl->addWidget(spalteLabel_);
    kl->addWidget(zeileLabel_);
    kl->addStretch(1);
    // autoDefault is off so Enter does not press a button. After each click, focus returns to the
    // view so the keys keep scrolling the text.
    auto neu = [&](const QString &text, auto slot) {
        auto *b = new QPushButton(text);
        b->setAutoDefault(false);
        kl->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        connect(b, &QPushButton::clicked, viewer_, [this] { viewer_->setFocus(); });
        return b;
    };
    neu(QStringLiteral("&Clipboard"), &TTextBrow::clipboard);
    neu(QStringLiteral("&Markieren"), &TTextBrow::markieren);
    neu(QStringLiteral("&Gehe zu"), &TTextBrow::gehezuDialog);
    neu(QStringLiteral("&Suchen"), &TTextBrow::suchenDialog);
    QPushButton *druck = neu(QStringLiteral("&Drucken"), &TTextBrow::drucken);
    // Visibility is fixed here, so a hook installed later does not show the button on an existing
    // browser.
    druck->setVisible(bool(druckHook()));
    neu(QStringLiteral("&Hilfe"), [] {});
    neu(QStringLiteral("&Ende"), &QDialog::reject);
    lay->addWidget(knoepfe_);

    connect(viewer_, &QPlainTextEdit::cursorPositionChanged, this, &TTextBrow::zeigeStatus);
    const int dpi = logicalDpiY();
    // 96 dpi starts at 640×480 and any other resolution at 800×600.
    resize(dpi == 96 ? QSize(640, 480) : QSize(800, 600));
    zeigeStatus();
}

QPushButton *TTextBrow::knopf(const QString &beschriftung) const
{
    // Labels are compared exactly, including the "&" mnemonic.
    for (QPushButton *b : knoepfe_->findChildren<QPushButton *>())
        if (b->text() == beschriftung)
            return b;
    return nullptr;
}

void TTextBrow::setzeZeilen(const QList<QByteArray> &zeilen)
{
    zeilen_ = zeilen;
    anzeigen();
}

bool TTextBrow::ladeDatei(const QString &pfad)
{
    QFile f(pfad);
    // An unreadable file returns false and keeps the current lines.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    setzeZeilen(textbrow_zeilen(f.readAll()));
    return true;
}

QString TTextBrow::angezeigteZeile(int n) const
{
    // n is 1-based. A line outside the document gives an empty string.
    const QTextBlock b = viewer_->document()->findBlockByNumber(n - 1);
    return b.isValid() ? b.text() : QString();
}

void TTextBrow::anzeigen()
{
    QStringList text;
    text.reserve(zeilen_.size());
    for (const QByteArray &z : zeilen_)
        text.append(textbrow_anzeige(z, oem_));
    // Joining with '\n' makes each line one text block, so block number + 1 is the line number.
    viewer_->setPlainText(text.join(u'\n'));
    viewer_->moveCursor(QTextCursor::Start);
}

void TTextBrow::passe_browser_an(int laengste, const QRect &bildschirm, int dpi)
{
    // This can only turn the OEM view on, never off.
    if (textbrow_oemwahl(bildschirm.width(), dpi, laengste) == OemWahl::Ein)
        oem_schrift(true);
    // A longest line counted as too long makes the window cover the whole available screen.
    if (textbrow_vollbild(laengste))
        setGeometry(bildschirm);
}

void TTextBrow::oem_schrift(bool ein)
{
    // Nothing happens with /NT or when the view is already in the requested state.
    if (mitNT() || ein == oem_)
        return;
    oem_ = ein;
    // The current line is saved because anzeigen moves the cursor to the start.
    const int zeileVorher = zeile();
    viewer_->setFont(oem_ ? oemSchriftFont() : normaleSchrift());
    anzeigen();
    gehe_zu(zeileVorher);
}

void TTextBrow::gehe_zu(long n)
{
    // The document always has at least one block, so even an empty list gives a valid target of 1.
    const long ziel = textbrow_zielzeile(n, viewer_->document()->blockCount());
    QTextCursor c(viewer_->document()->findBlockByNumber(int(ziel - 1)));
    viewer_->setTextCursor(c);
    // The target line is scrolled into the middle of the view.
    viewer_->centerCursor();
}

int TTextBrow::zeile() const { return viewer_->textCursor().blockNumber() + 1; }

int TTextBrow::spalte() const { return viewer_->textCursor().positionInBlock() + 1; }

QString TTextBrow::statusZeile() const { return zeileLabel_->text(); }

QString TTextBrow::statusSpalte() const { return spalteLabel_->text(); }

void TTextBrow::zeigeStatus()
{
    spalteLabel_->setText(QStringLiteral("Spalte : %1").arg(spalte()));
    zeileLabel_->setText(QStringLiteral("Zeile   : %1").arg(zeile()));
}

bool TTextBrow::suche_im_browser(const QString &text, bool rueckwaerts, bool grossKlein)
{
    QTextDocument::FindFlags flags;
    if (rueckwaerts)
        flags |= QTextDocument::FindBackward;
    if (grossKlein)
        flags |= QTextDocument::FindCaseSensitively;
    // find starts at the cursor and selects the hit, which moves the line and column status. It
    // does not wrap around, so a miss after the last hit shows the message.
    if (viewer_->find(text, flags))
        return true;
    ui().message(QStringLiteral("Suchen"), u'"' + text + QStringLiteral("\" nicht gefunden!"),
                 MessageKind::Information);
    return false;
}

void TTextBrow::markieren() { viewer_->selectAll(); }

void TTextBrow::clipboard() { viewer_->copy(); }

void TTextBrow::gehezuDialog()
{
    bool ok = false;
    const long n = frageZeile(this, viewer_->document()->blockCount(), &ok);
    if (ok)
        gehe_zu(n);
}

void TTextBrow::suchenDialog()
{
    // One dialog is created per browser and reused. It is shown without being modal.
    if (!suche_)
        suche_ = new TFFind(this);
    suche_->feldText()->setText(letzter_suchtext);
    // Each opening resets direction and case to forward and case-insensitive, but keeps the last
    // text.
    suche_->vorwaerts()->setChecked(true);
    suche_->grossKlein()->setChecked(false);
    suche_->show();
    suche_->raise();
}

void TTextBrow::drucken()
{
    if (!druckHook())
        return;
    QStringList zeilen;
    // Printing converts without the OEM view, whatever the current view is.
    for (const QByteArray &z : zeilen_)
        zeilen.append(textbrow_anzeige(z, false));
    druckHook()(zeilen, this);
}

bool TTextBrow::eventFilter(QObject *o, QEvent *e)
{
    if (o == viewer_->viewport() && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(e)->button() == Qt::RightButton) {
        // Every right press toggles the view and is consumed, so the editor never sees it.
        oem_schrift(!oem_);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TTextBrow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Narrower than 640 is undone at once, which keeps a minimum width.
    if (width() < 640)
        resize(640, height());
}

void zeige_textdatei(const QString &datei)
{
    QFile f(datei);
    // Both a missing file and one that fails to open give the same message, and no window is
    // created.
    if (!QFileInfo::exists(datei) || !f.open(QIODevice::ReadOnly)) {
        ui().message(QStringLiteral("Hinweis"), QStringLiteral("Datei (%1) nicht gefunden").arg(datei),
                     MessageKind::Information);
        return;
    }
    const QList<QByteArray> zeilen = textbrow_zeilen(f.readAll());
    TTextBrow b(QApplication::activeWindow());
    b.setzeZeilen(zeilen);
    if (QScreen *s = b.screen())
        b.passe_browser_an(textbrow_laengste(zeilen), s->availableGeometry(), int(s->logicalDotsPerInch()));
    b.viewer()->setFocus();
    // Runs modally. The browser lives on the stack and is destroyed when the dialog closes.
    b.exec();
}

} // namespace foundation
