/*
 * Builds the certificate choice dialog: the constructor lays out the list, a detail panel and the
 * buttons, then fills the list from the ZertifikatsWahl rows. Each row keeps the index of its
 * store entry, and selection changes copy that index into gemerkt_; the detail labels and the
 * final choice read that entry from the store. erzeuge_zertifikatswahl loads the store first,
 * waehle_zertifikat runs the dialog and takes the name on OK, and gib_zertifikatswahl_frei deletes
 * it.
 */
#include "elster/core/ui/f_selwincert.h"

#include "foundation/ui.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace elster {

namespace cr = platform::crypto;

TfSelWinCert::TfSelWinCert(ZertifikatsWahl &wahl, QWidget *owner) : QDialog(owner), wahl_(wahl)
{
    setWindowTitle(QStringLiteral("Auswahl Zertifikat für ELSTER"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Auf Rechner Registrierte Zertifikate "), this);
    layout->addWidget(Label1);

    lvCerificates = new QTreeWidget(this);
    lvCerificates->setObjectName(QStringLiteral("lvCerificates"));
    lvCerificates->setRootIsDecorated(false);
    lvCerificates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCerificates->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCerificates->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCerificates->setHeaderLabels({QStringLiteral("Certificate ID"), QStringLiteral("Ausgegeben für"),
                                    QStringLiteral("Ausgegeben von"), QStringLiteral("gültig ab"),
                                    QStringLiteral("gültig bis"), QStringLiteral("Private Key")});
    // Pixel widths of the six columns, in header order.
    const int breiten[] = {125, 150, 150, 150, 150, 100};
    for (int i = 0; i < 6; ++i)
        lvCerificates->setColumnWidth(i, breiten[i]);
    layout->addWidget(lvCerificates, 1);

    auto *Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(Panel1);
    grid->addWidget(new QLabel(QStringLiteral("Private Key Exists:"), Panel1), 0, 0);
    dlbPrivateKey = new QLabel(Panel1);
    grid->addWidget(dlbPrivateKey, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Certificate Usage:"), Panel1), 1, 0, Qt::AlignTop);
    dlbUsage = new QLabel(Panel1);
    dlbUsage->setWordWrap(true);
    grid->addWidget(dlbUsage, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(Panel1);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnCancel);
    layout->addLayout(knoepfe);

    // A 1 ms single-shot timer makes the no-certificate warning wait until an event loop runs,
    // such as the one in exec, rather than come from the constructor.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);

    // The signals are connected before FormCreate, so selecting the first row there already sets
    // gemerkt_ and the details.
    connect(lvCerificates, &QTreeWidget::itemSelectionChanged, this, &TfSelWinCert::auswahlGeaendert);
    connect(lvCerificates, &QTreeWidget::itemDoubleClicked, this, &TfSelWinCert::doppelklick);
    connect(btnOK, &QPushButton::clicked, this, &TfSelWinCert::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, &TfSelWinCert::Timer1Timer);
    resize(880, 360);

    FormCreate();
}

void TfSelWinCert::FormCreate()
{
    dlbPrivateKey->clear();
    dlbUsage->clear();
    for (const ZertifikatZeile &z : wahl_.zeilen()) {
        auto *item = new QTreeWidgetItem(lvCerificates, {z.id, z.ausgegebenFuer, z.ausgegebenVon, z.gueltigAb,
                                                         z.gueltigBis, z.privateKey});
        // Row order and store entries can differ, so the entry index is stored with the row and
        // used for every later lookup.
        item->setData(0, Qt::UserRole, z.eintrag);
    }
    // With rows, the first becomes current and selected; with none, the timer's warning follows
    // and OK is disabled.
    if (lvCerificates->topLevelItemCount() > 0)
        lvCerificates->setCurrentItem(lvCerificates->topLevelItem(0));
    else
        Timer1->start();
    zeigeDetails();
}

void TfSelWinCert::zeigeDetails()
{
    // Negative means no row is selected, and both labels then show None.
    if (gemerkt_ < 0) {
        dlbPrivateKey->setText(QStringLiteral("None"));
        dlbUsage->setText(QStringLiteral("None"));
        return;
    }
    const cr::SpeicherEintrag &e = wahl_.speicher().eintraege().at(gemerkt_);
    dlbPrivateKey->setText(e.hatPrivatenSchluessel() ? QStringLiteral("verfügbar") : QStringLiteral("None"));
    dlbUsage->setText(verwendung_text(e.zertifikat.schluesselverwendung()));
}

void TfSelWinCert::auswahlGeaendert()
{
    const auto sel = lvCerificates->selectedItems();
    // Single selection leaves at most one item, and its UserRole value is the store entry index.
    gemerkt_ = sel.isEmpty() ? -1 : sel.first()->data(0, Qt::UserRole).toInt();
    zeigeDetails();
}

void TfSelWinCert::doppelklick()
{
    auswahlGeaendert();
    // A double click accepts only when a certificate is remembered, and it takes that
    // certificate's name at once.
    if (uebernehmeAuswahl())
        accept();
}

void TfSelWinCert::btnOKClick()
{
    // OK accepts without taking the name itself; waehle_zertifikat does that after exec returns.
    if (lvCerificates->selectedItems().isEmpty()) {
        foundation::ui().message(windowTitle(), QStringLiteral("Markieren Sie erst eine Signatur aus, ehe Sie OK drücken!"),
                                 foundation::MessageKind::Information);
        return;
    }
    accept();
}

bool TfSelWinCert::uebernehmeAuswahl()
{
    if (gemerkt_ < 0)
        return false;
    // The chosen name is the certificate's subject name from the store entry, not the row text.
    wahl_.setzeGewaehltenName(wahl_.speicher().eintraege().at(gemerkt_).zertifikat.subjektName());
    return true;
}

void TfSelWinCert::Timer1Timer()
{
    Timer1->stop();
    foundation::ui().message(windowTitle(),
                             QStringLiteral("Sie haben keine Signatur-Zertifikate installiert.\n"
                                            "Nutzen Sie gegebenenfalls die Signaturdatei von Elster.\n"
                                            "Signierte Übergabe der Daten an Elster nicht möglich!"),
                             foundation::MessageKind::Warning);
    btnOK->setEnabled(false);
}

TfSelWinCert *erzeuge_zertifikatswahl(QWidget *owner, ZertifikatsWahl &wahl)
{
    // Protected store files ask for a password. A cancelled dialog yields an empty byte array, and
    // the local string is overwritten with spaces once its UTF-8 copy is taken.
    wahl.laden([owner](const QString &datei) {
        bool ok = false;
        QString pw = QInputDialog::getText(owner, QStringLiteral("Zertifikat"),
                                           QStringLiteral("Passwort für %1:").arg(QFileInfo(datei).fileName()),
                                           QLineEdit::Password, QString(), &ok);
        QByteArray r = ok ? pw.toUtf8() : QByteArray();
        pw.fill(QLatin1Char(' '));
        return r;
    });
    // Store reading errors are shown together, one per line, before the dialog exists.
    if (const QStringList fehler = wahl.fehlermeldungen(); !fehler.isEmpty())
        foundation::ui().message(QStringLiteral("Auswahl Zertifikat für ELSTER"), fehler.join(QLatin1Char('\n')),
                                 foundation::MessageKind::Warning);
    return new TfSelWinCert(wahl, owner);
}

bool waehle_zertifikat(QWidget *, TfSelWinCert *dialog)
{
    // A null dialog or any result but Accepted gives false and leaves the chosen name as it was.
    if (!dialog || dialog->exec() != QDialog::Accepted)
        return false;
    return dialog->uebernehmeAuswahl();
}

void gib_zertifikatswahl_frei(TfSelWinCert *&dialog)
{
    delete dialog;
    dialog = nullptr;
}

} // namespace elster
