/*
 * Builds the parameter dialog in which the user picks client, year and period for a filing or
 * fetch kind, and turns that choice into the file paths the job then uses. SetzeArt() sets the
 * kind and fills the clients from three-digit folders under basisordner. FuelleJahre() then fills
 * the client's four-digit year folders, and FuellePerioden() lists twelve periods, each showing
 * whether its input file exists and its status text; PruefeDrucken() and ListBox1Click() read
 * these back by column. Start checks the files, sets the kind's path fields through
 * setzeDateinamen() and closes with OK; the popup menu and the file getters work from the same
 * current row.
 */
#include "elster/app/d_param.h"

#include "elster/app/d_param_werte.h"
#include "elster/core/antwort.h"
#include "elster/core/einstellungen.h"
#include "elster/core/lieferant.h"
#include "elster/core/status.h"
#include "foundation/ui.h"
#include "platform/fs/path.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace elster {

namespace {

// Month names label the periods of every kind except 2 and 7, whose names come from the year
// folder.
const std::array<const char *, 12> kMonatsnamen = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

void hinweis(const QString &text)
{
    foundation::ui().message(QStringLiteral("Parameter"), text, foundation::MessageKind::Information);
}

// Returns true only for exactly n characters, each an ASCII digit: "012" passes for n = 3, while
// "12a" and "0012" do not.
bool nur_ziffern_n(const QString &name, int n)
{
    if (name.size() != n)
        return false;
    for (QChar c : name)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Folder entries of the base or client folder in the file system's order.
QStringList ordner_namen(const QString &ordner, int laenge)
{
    QStringList r;
    // Files and the . and .. entries are filtered out; names of another length, such as a
    // two-digit folder among three-digit clients, are dropped.
    for (const QString &n : QDir(ordner).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (nur_ziffern_n(n, laenge))
            r << n;
    return r;
}

// Reads a 1-based position of a list row; past the end it yields a null QChar, so a short row
// never matches 'X' or '-'.
QChar zeichen(const QString &zeile, int position) { return position <= zeile.size() ? zeile.at(position - 1) : QChar(); }

} // namespace

// All digits of the row are joined, and only a result of exactly four digits starting with "20" is
// taken as the tax year. Example: "März 2024" gives "2024", but "03/2024" joins to "032024", which
// has six digits, so the dialog's year is returned.
QString steuerjahr_aus_periode(const QString &zeile, const QString &jahr)
{
    QString ziffern;
    for (QChar c : zeile)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ziffern += c;
    if (ziffern.size() == 4 && ziffern.startsWith(QLatin1String("20")))
        return ziffern;
    return jahr;
}

// Widgets are created and wired before FormCreate() fills the year box; the client list stays
// empty until SetzeArt() is called.
TfWahl::TfWahl(QWidget *owner) : foundation::TEntryForm(owner)
{
    setWindowTitle(QStringLiteral("Parameter"));
    QFont f(QStringLiteral("System"), 13);
    f.setBold(true);
    setFont(f);

    GroupBox1 = new QGroupBox(QStringLiteral("Auswahl Zeitraum"), this);
    auto *g1 = new QGridLayout(GroupBox1);
    cBoxMandant = new QComboBox(GroupBox1);
    cBoxJahr = new QComboBox(GroupBox1);
    cBoxTestmerker = new QComboBox(GroupBox1);
    cBoxTestmerker->addItems({QStringLiteral("Daten versenden"), QStringLiteral("Versand testen, nicht übermitteln")});
    lblart = new QLabel(QStringLiteral("Verbindungsart"), GroupBox1);
    lblSignatur = new QLabel(QStringLiteral("Signierte Übertragung"), GroupBox1);
    lblSignatur->setVisible(false);
    g1->addWidget(new QLabel(QStringLiteral("Mandant"), GroupBox1), 0, 0);
    g1->addWidget(cBoxMandant, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Jahr"), GroupBox1), 1, 0);
    g1->addWidget(cBoxJahr, 1, 1);
    g1->addWidget(lblart, 2, 0);
    g1->addWidget(cBoxTestmerker, 2, 1);
    g1->addWidget(lblSignatur, 3, 0, 1, 2);

    GroupBox2 = new QGroupBox(QStringLiteral("Status Übermittlung"), this);
    auto *g2 = new QGridLayout(GroupBox2);
    lblErzeugt = new QLabel(QStringLiteral("Erzeugt"), GroupBox2);
    lblUebermittelt = new QLabel(QStringLiteral("Übermittelt"), GroupBox2);
    ListBox1 = new QListWidget(GroupBox2);
    QFont fixed(QStringLiteral("Fixedsys"), 12);
    fixed.setStyleHint(QFont::TypeWriter);
    ListBox1->setFont(fixed);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    g2->addWidget(lblErzeugt, 0, 1);
    g2->addWidget(lblUebermittelt, 0, 2);
    g2->addWidget(ListBox1, 1, 0, 1, 3);

    btnsave = new QPushButton(QStringLiteral("Starten"), this);
    btnsave->setEnabled(false);
    btncancel = new QPushButton(QStringLiteral("Beenden"), this);
    btnDrucken = new QPushButton(QStringLiteral("Drucken"), this);
    btnDrucken->setVisible(false);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addWidget(btnsave);
    knoepfe->addWidget(btnDrucken);
    knoepfe->addWidget(btncancel);

    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(GroupBox1);
    haupt->addWidget(GroupBox2);
    haupt->addLayout(knoepfe);
    resize(371, 421);

    PopupMenu1 = new QMenu(this);
    mnuOrgZeigen = PopupMenu1->addAction(QStringLiteral("Original zeigen"));
    mnusendZeigen = PopupMenu1->addAction(QStringLiteral("versendete Datei zeigen"));
    mnuAntwort = PopupMenu1->addAction(QStringLiteral("Antwort Finanzverwaltung zeigen"));
    mnuAntwort->setEnabled(false);
    QMenu *abhol = PopupMenu1->addMenu(QStringLiteral("Abhollisten"));
    popAbholliste = abhol->menuAction();
    popAbholliste->setVisible(false);
    // Each fetch stage action carries 101 to 106 as its data, in the order of the six stage texts.
    const char *stufen[6] = {"1. Anfrage ID-Liste", "2. Antwort Elster", "3. Anforderung der ID",
                             "4. Antwort Elster Datensätze", "5. Bestätigungsliste Empfang", "6. Quittierung Bestätiguing"};
    for (int i = 0; i < 6; ++i) {
        pophol[i] = abhol->addAction(QString::fromUtf8(stufen[i]));
        pophol[i]->setData(101 + i);
    }
    PopupMenu1->addSeparator();
    mnuXmlOriginal = PopupMenu1->addAction(QStringLiteral("XML-Darstellung Original "));

    connect(cBoxMandant, &QComboBox::activated, this, [this] { cBoxMandantChange(); });
    connect(cBoxJahr, &QComboBox::activated, this, [this] { cBoxJahrChange(); });
    // Row changes, including those made with the keyboard, go through ListBox1Click(), which sets
    // the Start button.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    // The menu's entries are shown, hidden and enabled for the current row before the menu pops up
    // at the click point, mapped from the list's viewport to the screen.
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu1Popup();
        PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(p));
    });
    connect(btnsave, &QPushButton::clicked, this, [this] { btnsaveClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
    connect(btnDrucken, &QPushButton::clicked, this, [this] { btnDruckenClick(); });
    connect(mnuOrgZeigen, &QAction::triggered, this, [this] { mnuOrgZeigenClick(); });
    connect(mnusendZeigen, &QAction::triggered, this, [this] { mnusendZeigenClick(); });
    connect(mnuAntwort, &QAction::triggered, this, [this] { mnuAntwortClick(); });
    connect(mnuXmlOriginal, &QAction::triggered, this, [this] { mnuXmlOriginalClick(); });
    FormCreate();
}

void TfWahl::FormCreate()
{
    // Gives a first year list from five years back to next year, with the current year chosen;
    // FuelleJahre() replaces it once a client folder exists.
    const int heute = QDate::currentDate().year();
    for (int j = heute - 5; j <= heute + 1; ++j)
        cBoxJahr->addItem(QString::number(j));
    cBoxJahr->setCurrentText(QString::number(heute));
    cBoxTestmerker->setCurrentIndex(0);
}

void TfWahl::SetzeArt(int neue_art)
{
    art = neue_art;
    // The client list is refilled from scratch for the new kind, and the signature label stays
    // hidden until a signing kind shows it according to the SignaturAuth setting.
    cBoxMandant->clear();
    lblSignatur->setVisible(false);
    const bool signatur = einstellungen.SignaturAuth;
    QString titel;
    switch (art) {
    case 1: titel = QStringLiteral("Lohnsteueranmeldung"); lblSignatur->setVisible(signatur); break;
    case 2: titel = QStringLiteral("Umsatzsteuervoranmeldung"); lblSignatur->setVisible(signatur); break;
    case 7: titel = QStringLiteral("Umsatzsteuersondervorauszahlung"); lblSignatur->setVisible(signatur); break;
    case 3: titel = QStringLiteral("Lohnsteuerbescheinigung"); break;
    case 4: titel = QStringLiteral("Protokollanforderung"); break;
    // Kind 6 only prints, so Start is relabelled and the dialog is marked as display-only.
    case 6:
        titel = QStringLiteral("Druck Lohnsteuerbescheinigung");
        btnsave->setText(QStringLiteral("Drucken"));
        nur_anzeigen = true;
        break;
    case 8:
    case 9:
        titel = art == 8 ? QStringLiteral("Anmeldung Arbeitnehmer") : QStringLiteral("Abmeldung Arbeitnehmer");
        btnDrucken->setVisible(true);
        btnDrucken->setEnabled(false);
        lblSignatur->setVisible(signatur);
        break;
    case 12:
    case 13:
        titel = art == 12 ? QStringLiteral("Änderungsliste Anmeldungen abholen")
                          : QStringLiteral("Änderungsliste Abmeldungen abholen");
        btnDrucken->setVisible(true);
        btnDrucken->setEnabled(false);
        // The fetch kinds label the status column as requested instead of transmitted.
        lblUebermittelt->setText(QStringLiteral("angefordert"));
        lblSignatur->setVisible(signatur);
        break;
    default: break;
    }
    if (!titel.isEmpty())
        setWindowTitle(titel);
    cBoxMandant->addItems(ordner_namen(basisordner, 3));
    if (art == 4 || art == 6) {
        lblart->setVisible(false);
        cBoxTestmerker->setVisible(false);
    }
    if (cBoxMandant->count() > 0)
        cBoxMandant->setCurrentIndex(0);
    FuelleJahre();
}

void TfWahl::FuelleJahre()
{
    // Without any client the year box keeps its earlier entries, since there is no client folder
    // to list years from; folders before "2004" are skipped by text comparison.
    if (cBoxMandant->count() > 0) {
        cBoxJahr->clear();
        for (const QString &j : ordner_namen(basisordner + cBoxMandant->currentText() + QLatin1Char('/'), 4))
            if (j >= QLatin1String("2004"))
                cBoxJahr->addItem(j);
    }
    const int i = cBoxJahr->findText(QString::number(QDate::currentDate().year()));
    // Falls back to the last year found when the current year has no folder; with an empty box
    // this is -1, which leaves nothing chosen.
    cBoxJahr->setCurrentIndex(i >= 0 ? i : cBoxJahr->count() - 1);
    FuellePerioden();
}

QString TfWahl::jahresordner() const
{
    return basisordner + cBoxMandant->currentText() + QLatin1Char('/') + cBoxJahr->currentText() + QLatin1Char('/');
}

QString TfWahl::datei(const QString &relativ) const
{
    // An empty client list has no year folder to look into.
    return platform::fs::resolve(jahresordner() + relativ);
}

bool TfWahl::existiert(const QString &relativ) const
{
    // With no client there is no year folder, so every file counts as missing.
    return cBoxMandant->count() > 0 && !platform::fs::findExisting(jahresordner() + relativ).isEmpty();
}

// Returns the two-digit, 1-based period of the current row: row 2 gives "03", which names the
// period's files such as "LSTA03.xml".
QString TfWahl::pp() const { return QStringLiteral("%1").arg(ListBox1->currentRow() + 1, 2, 10, QLatin1Char('0')); }

QString TfWahl::zeile() const
{
    const QListWidgetItem *i = ListBox1->currentItem();
    return i ? i->text() : QString();
}

void TfWahl::FuellePerioden()
{
    // The status string holds one character per period, read by position in the loop below.
    const QString status = lies_rueckgabestatus(art, cBoxMandant->currentText(), cBoxJahr->currentText());
    QStringList namen;
    if (art == 2 || art == 7) {
        // VAT kinds take their labels from periodennamen after lies_periodennamen() has been given
        // the year folder; a period without a name gets a blank label.
        lies_periodennamen(jahresordner());
        for (const QString &n : periodennamen)
            namen << n;
    } else {
        for (const char *n : kMonatsnamen)
            namen << QString::fromUtf8(n);
    }
    QString eingabe, pruef;
    // eingabe names the file whose existence sets the X column, and pruef names the file handed to
    // status_text(). Kinds 12 and 13 have no fixed pruef, because it depends on each period's
    // status.
    switch (art) {
    case 1: eingabe = QStringLiteral("LSTA"); pruef = QStringLiteral("send/send"); break;
    case 2: eingabe = QStringLiteral("USTVA"); pruef = QStringLiteral("send/SEND"); break;
    case 3:
        eingabe = QStringLiteral("LSTB"); pruef = QStringLiteral("send/SENDLB");
        lblUebermittelt->setText(QStringLiteral("Protokoll angefordert"));
        break;
    case 4:
        eingabe = QStringLiteral("send/RUECK"); pruef = QStringLiteral("send/RUECKPR");
        lblErzeugt->setText(QStringLiteral("Übertragen"));
        lblUebermittelt->setText(QStringLiteral("Rückantwort"));
        break;
    case 6: eingabe = QStringLiteral("lstb"); pruef = QStringLiteral("send/RUECK"); break;
    case 7: eingabe = QStringLiteral("DFV"); pruef = QStringLiteral("send/SENDFV"); break;
    case 8: eingabe = QStringLiteral("elo2an"); pruef = QStringLiteral("send/sendelo2an"); break;
    case 9: eingabe = QStringLiteral("elo2ab"); pruef = QStringLiteral("send/sendelo2ab"); break;
    case 12: eingabe = QStringLiteral("send/elo2an_rueck"); break;
    case 13: eingabe = QStringLiteral("send/elo2ab_rueck"); break;
    default: break;
    }
    // Signals are blocked so that clearing the list and the later setCurrentRow() do not run
    // ListBox1Click() half way through; Start and Print are set explicitly afterwards.
    ListBox1->blockSignals(true);
    ListBox1->clear();
    int erste = -1;
    for (int p = 1; p <= 12; ++p) {
        const QString nn = QStringLiteral("%1.xml").arg(p, 2, 10, QLatin1Char('0'));
        const QChar zeichen_p = p <= status.size() ? status.at(p - 1) : QLatin1Char('?');
        // Each row has a fixed width: the name fills columns 1–12, the existence mark 13–23 ('X'
        // at 19, '-' from 15), and the status text 24–34. PruefeDrucken(), ListBox1Click() and
        // AntwortDatei() read single columns of this layout, so changing any width moves what they
        // see.
        QString zeile = (namen.value(p - 1) + QString(12, QLatin1Char(' '))).left(12);
        const bool da = !eingabe.isEmpty() && existiert(eingabe + nn);
        if (da && erste < 0)
            erste = p - 1;
        zeile += da ? QStringLiteral("      X    ") : QStringLiteral("  ---------");
        QString pruefname = pruef;
        if (art == 12 || art == 13) {
            const QString mel = art == 12 ? QStringLiteral("anmel") : QStringLiteral("abmel");
            // A status of '4', '5' or '6' makes the status text come from the hol2, hol4 or hol6
            // file; any other status checks the fetched answer file itself.
            if (zeichen_p == QLatin1Char('4'))
                pruefname = QStringLiteral("send/hol2") + mel;
            else if (zeichen_p == QLatin1Char('5'))
                pruefname = QStringLiteral("send/hol4") + mel;
            else if (zeichen_p == QLatin1Char('6'))
                pruefname = QStringLiteral("send/hol6") + mel;
            else
                pruefname = eingabe;
        }
        const QString pruefdatei = cBoxMandant->count() > 0 ? datei(pruefname + nn) : QString();
        zeile += (status_text(pruefdatei, QString(zeichen_p)) + QString(11, QLatin1Char(' '))).left(11);
        ListBox1->addItem(zeile);
    }
    // The first period with an input file becomes current; when no period has one the row is -1,
    // which also keeps Start disabled.
    ListBox1->setCurrentRow(erste);
    ListBox1->blockSignals(false);
    btnsave->setEnabled(erste >= 0);
    PruefeDrucken();
}

void TfWahl::PruefeDrucken()
{
    btnDrucken->setEnabled(false);
    if (!ListBox1->currentItem())
        return;
    // For kinds 3, 8 and 9 printing needs the input file, which shows as the 'X' at column 19 of
    // the row.
    if (art == 3 || art == 8 || art == 9) {
        btnDrucken->setEnabled(zeichen(zeile(), 19) == QLatin1Char('X'));
    } else if (art == 12 || art == 13) {
        const QString mel = art == 12 ? QStringLiteral("ANMEL") : QStringLiteral("ABMEL");
        const QString nn = pp() + QStringLiteral(".xml");
        // Fetch kinds can print once the period's hol4 or hol1 file exists.
        btnDrucken->setEnabled(existiert(QStringLiteral("send/hol4") + mel + nn)
                               || existiert(QStringLiteral("send/hol1") + mel + nn));
    }
}

void TfWahl::cBoxMandantChange() { FuelleJahre(); }

void TfWahl::cBoxJahrChange()
{
    FuellePerioden();
    PruefeDrucken();
}

void TfWahl::ListBox1Click()
{
    if (!ListBox1->currentItem()) {
        btnsave->setEnabled(false);
        btnDrucken->setEnabled(false);
        return;
    }
    // Column 16 holds '-' only when the row's input file is missing; an 'X' row has a blank there,
    // so Start is enabled.
    btnsave->setEnabled(zeichen(zeile(), 16) != QLatin1Char('-'));
    PruefeDrucken();
}

void TfWahl::ListBox1DblClick()
{
    if (btnsave->isEnabled())
        btnsaveClick();
}

void TfWahl::setzeAuswahl()
{
    // Copies the current choice into the fields the job reads later. The file getters below call
    // this too, so opening the popup menu updates these fields.
    periode = pp();
    mandant = cBoxMandant->currentText();
    jahr = cBoxJahr->currentText();
}

void TfWahl::setzeDateinamen()
{
    const QString nn = pp() + QStringLiteral(".xml");
    // Each path is the year folder plus a stem plus the period, e.g. "send/SEND03.xml" for period
    // 3. Only the fields of the current kind are set; those of other kinds keep their earlier
    // values.
    auto d = [&](const char *stamm) { return datei(QString::fromUtf8(stamm) + nn); };
    switch (art) {
    case 1: eingabedatei = d("LSTA"); sendedatei = d("send/SEND"); antwortdatei = d("send/LSTA_R"); break;
    case 2: ust_eingabedatei = d("USTVA"); ust_sendedatei = d("send/SEND"); ust_antwortdatei = d("send/USTV_R"); break;
    case 3:
        lstb_eingabedatei = d("LSTB"); lstb_sendedatei = d("send/SENDLB"); lstb_antwortdatei = d("send/RUECK");
        protokollantwortdatei = d("send/RUECKPR");
        break;
    case 4:
        lstb_sendedatei = d("send/SENDLB"); lstb_antwortdatei = d("send/RUECK");
        protokollantwortdatei = d("send/RUECKPR");
        break;
    case 6:
        lstb_eingabedatei = d("lstb"); lstb_sendedatei = d("send/sendlb"); protokollantwortdatei = d("send/rueckpr");
        break;
    case 7: ust_eingabedatei = d("DFV"); ust_sendedatei = d("send/SENDFV"); ust_antwortdatei = d("send/DFV_R"); break;
    case 8: eingabedatei = d("elo2an"); sendedatei = d("send/sendelo2an"); antwortdatei = d("send/elo2an_rueck"); break;
    case 9: eingabedatei = d("elo2ab"); sendedatei = d("send/sendelo2ab"); antwortdatei = d("send/elo2ab_rueck"); break;
    case 12:
    case 13: {
        const QString mel = art == 12 ? QStringLiteral("ANMEL") : QStringLiteral("ABMEL");
        abhol_quelldatei = d(art == 12 ? "send/elo2an_rueck" : "send/elo2ab_rueck");
        abholdateien.clear();
        // These are the six stage files hol1 to hol6 in stage order; btnsaveClick() uses the first
        // one as the sent file.
        for (int i = 1; i <= 6; ++i)
            abholdateien << datei(QStringLiteral("send/hol%1").arg(i) + mel + nn);
        break;
    }
    default: break;
    }
}

bool TfWahl::fragePeriode(const QString &text) { return foundation::ui().question(windowTitle(), text); }

void TfWahl::btnsaveClick()
{
    if (!ListBox1->currentItem())
        return;
    setzeAuswahl();
    // The tax year is the folder year, except for VAT kinds, where a four-digit year in the period
    // name wins.
    steuerjahr = jahr;
    setzeDateinamen();
    if (art == 2 || art == 7)
        steuerjahr = steuerjahr_aus_periode(zeile(), jahr);

    if (art == 4) {
        // Kind 4 needs the certificates' answer file and sent file. For each missing one the user
        // may go on anyway, while a refusal keeps the dialog open with focus on the year.
        for (const QString &pfad : {lstb_antwortdatei, lstb_sendedatei}) {
            if (QFileInfo::exists(pfad))
                continue;
            if (!fragePeriode(QStringLiteral("Datei ") + pfad + QStringLiteral("nicht gefunden.") + QLatin1Char('\r')
                              + QStringLiteral("Übertragen Sie erst die Daten noch einmal."))) {
                cBoxJahr->setFocus();
                return;
            }
        }
        OK(this);
        return;
    }
    // Kind 6 only displays and needs no file checks.
    if (art == 6) {
        OK(this);
        return;
    }
    QString jobtext, eingabe, gesendet;
    switch (art) {
    case 1: jobtext = QStringLiteral("Lohnsteueranmeldung"); eingabe = eingabedatei; gesendet = sendedatei; break;
    case 2: jobtext = QStringLiteral("Umsatzsteuervoranmeldung"); eingabe = ust_eingabedatei; gesendet = ust_sendedatei; break;
    case 3: jobtext = QStringLiteral("Lohnsteuerbescheinigung"); eingabe = lstb_eingabedatei; gesendet = lstb_sendedatei; break;
    case 7: jobtext = QStringLiteral("Umsatzsteuersondervorauszahlung"); eingabe = ust_eingabedatei; gesendet = ust_sendedatei; break;
    case 8: jobtext = QStringLiteral("Anmeldung Arbeitnehmer"); eingabe = eingabedatei; gesendet = sendedatei; break;
    case 9: jobtext = QStringLiteral("Abmeldung Arbeitnehmer"); eingabe = eingabedatei; gesendet = sendedatei; break;
    case 12:
    case 13:
        jobtext = art == 12 ? QStringLiteral("Abholung Anmeldeliste") : QStringLiteral("Abholung Abmeldeliste");
        eingabe = abhol_quelldatei;
        gesendet = abholdateien.value(0);
        break;
    // Kinds without a job text here close the dialog without any check.
    default: OK(this); return;
    }
    if (!QFileInfo::exists(eingabe)) {
        hinweis(QStringLiteral("Für den gewählten Zeitraum existiert zum Mandant noch keine Steuerdatei.\r")
                + eingabe.toLower());
        ListBox1->setFocus();
        return;
    }
    // The sent file's folder is created beforehand; if it still is no folder afterwards, the
    // dialog closes with Cancel.
    const QString ordner = QFileInfo(gesendet).absolutePath();
    QDir().mkpath(ordner);
    if (!QFileInfo(ordner).isDir()) {
        hinweis(QStringLiteral("Kann Verzeichnis \"") + ordner + QStringLiteral("\" nicht anlegen."));
        Cancel(this);
        return;
    }
    // An existing sent file means the period was already filed, and only a yes to the resend
    // question closes the dialog with OK.
    if (QFileInfo::exists(gesendet)
        && !fragePeriode(QStringLiteral("Für den gewählten Zeitraum wurde schon eine ") + jobtext
                         + QStringLiteral(" erstellt.") + QLatin1Char('\r') + QStringLiteral("Wollen Sie die ")
                         + jobtext + QStringLiteral(" erneut versenden?"))) {
        ListBox1->setFocus();
        return;
    }
    OK(this);
}

void TfWahl::btncancelClick() { Cancel(this); }

// Returns the path of the period's input file using lowercase stems; kind 4 shows the
// certificates' sent file as its original. The result is empty for kinds without a stem.
QString TfWahl::OriginalDatei()
{
    setzeAuswahl();
    const QString nn = pp() + QStringLiteral(".xml");
    const char *stamm = nullptr;
    switch (art) {
    case 1: stamm = "lsta"; break;
    case 2: stamm = "ustva"; break;
    case 3: case 6: stamm = "lstb"; break;
    case 4: stamm = "send/sendlb"; break;
    case 7: stamm = "dfv"; break;
    case 8: stamm = "elo2an"; break;
    case 9: stamm = "elo2ab"; break;
    case 12: stamm = "send/elo2an_rueck"; break;
    case 13: stamm = "send/elo2ab_rueck"; break;
    default: return {};
    }
    return datei(QString::fromUtf8(stamm) + nn);
}

// Kinds 1 and 2 share the stem "send/send", kind 4 points at the rueckpr file, and kinds 12 and 13
// have no sent file.
QString TfWahl::GesendeteDatei()
{
    setzeAuswahl();
    const QString nn = pp() + QStringLiteral(".xml");
    const char *stamm = nullptr;
    switch (art) {
    case 1: case 2: stamm = "send/send"; break;
    case 3: case 6: stamm = "send/sendlb"; break;
    case 4: stamm = "send/rueckpr"; break;
    case 7: stamm = "send/sendfv"; break;
    case 8: stamm = "send/sendelo2an"; break;
    case 9: stamm = "send/sendelo2ab"; break;
    default: return {};
    }
    return datei(QString::fromUtf8(stamm) + nn);
}

QString TfWahl::AntwortDatei()
{
    setzeAuswahl();
    const QString nn = pp() + QStringLiteral(".xml");
    switch (art) {
    case 1: return datei(QStringLiteral("send/lsta_r") + nn);
    case 2: return datei(QStringLiteral("send/ustv_r") + nn);
    case 3: return datei(QStringLiteral("send/rueck") + nn);
    case 6: return datei(QStringLiteral("send/rueckpr") + nn);
    case 7: return datei(QStringLiteral("send/dfv_r") + nn);
    case 8: return datei(QStringLiteral("send/elo2an_rueck") + nn);
    case 9: return datei(QStringLiteral("send/elo2ab_rueck") + nn);
    case 12:
    case 13: {
        // Column 33 is the tenth character of the status text. A '2', '4' or '6' there selects
        // that stage's fetch file; any other character selects "send/holanmel" or "send/holabmel"
        // with no stage number.
        const QChar stufe = zeichen(zeile(), 33);
        const QString s = (stufe == QLatin1Char('2') || stufe == QLatin1Char('4') || stufe == QLatin1Char('6'))
                              ? QString(stufe) : QString();
        return datei(QStringLiteral("send/hol") + s + (art == 12 ? QStringLiteral("anmel") : QStringLiteral("abmel"))
                     + nn);
    }
    default: return {};
    }
}

// stufe already carries the direction, so "1an" with row 0 gives "send/hol1anmel01.xml". vorhanden
// reports the existence check, and the returned path is resolved separately.
QString TfWahl::AbholDatei(const QString &stufe, bool &vorhanden)
{
    const QString rel = QStringLiteral("send/hol") + stufe + QStringLiteral("mel") + pp() + QStringLiteral(".xml");
    vorhanden = existiert(rel);
    return datei(rel);
}

void TfWahl::PopupMenu1Popup()
{
    const bool abholung = art == 12 || art == 13;
    mnuOrgZeigen->setVisible(!abholung);
    mnusendZeigen->setVisible(!abholung);
    mnuAntwort->setVisible(!abholung);
    popAbholliste->setVisible(abholung);
    if (!ListBox1->currentItem()) {
        for (QAction *a : {mnuOrgZeigen, mnusendZeigen, mnuAntwort, mnuXmlOriginal})
            a->setEnabled(false);
        return;
    }
    auto da = [](const QString &p) { return !p.isEmpty() && QFileInfo::exists(p); };
    // The original and its XML view share one check; each menu entry is enabled only when its file
    // path is non-empty and the file exists.
    if (!abholung) {
        const bool original = da(OriginalDatei());
        mnuOrgZeigen->setEnabled(original);
        mnuXmlOriginal->setEnabled(original);
        mnusendZeigen->setEnabled(da(GesendeteDatei()));
        mnuAntwort->setEnabled(da(AntwortDatei()));
        return;
    }
    const QString richtung = art == 12 ? QStringLiteral("an") : QStringLiteral("ab");
    for (int i = 0; i < 6; ++i) {
        bool vorhanden = false;
        AbholDatei(QString::number(i + 1) + richtung, vorhanden);
        // Only stages 1 and 4 are offered, and each is enabled once its stage file exists for the
        // period.
        pophol[i]->setVisible(i == 0 || i == 3);
        pophol[i]->setEnabled(vorhanden);
    }
}

// The text protocols of input and sent files come with the protocol module;
// until it is there these views say so.
void TfWahl::mnuOrgZeigenClick()
{
    nur_anzeigen = true;
    hinweis(QStringLiteral("Noch nicht integriert!"));
}

void TfWahl::mnusendZeigenClick()
{
    nur_anzeigen = true;
    hinweis(QStringLiteral("Noch nicht integriert"));
}

void TfWahl::mnuAntwortClick()
{
    // Answer views exist for kinds 1, 2, 3 and 7, each called with true as its second argument;
    // other kinds only get the hint.
    nur_anzeigen = true;
    const QString pfad = AntwortDatei();
    if (pfad.isEmpty())
        return;
    switch (art) {
    case 1: protokoll_lsta_rueckgabe(pfad, true); break;
    case 2: protokoll_ustva_rueckgabe(pfad, true); break;
    case 3: protokoll_lstb_rueckgabe(pfad, true); break;
    case 7: protokoll_svz_rueckgabe(pfad, true); break;
    default: hinweis(QStringLiteral("Noch nicht integriert")); break;
    }
}

void TfWahl::mnuXmlOriginalClick()
{
    nur_anzeigen = true;
    hinweis(QStringLiteral("Noch nicht integriert"));
}

void TfWahl::btnDruckenClick()
{
    hinweis(QStringLiteral("Noch nicht integriert"));
}

} // namespace elster
