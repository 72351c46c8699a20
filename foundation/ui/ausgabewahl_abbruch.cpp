/*
 * Provides two small forms used around a print job. The first is a non-modal abort window shown
 * while output runs; the second is a modal question about an output file that already exists. The
 * abort window reports its button through the abgebrochen callback. The file question writes its
 * answer into the shared ersetzen_gewaehlt flag, which frage_datei_vorhanden reads right after the
 * dialog ends.
 */
#include "foundation/ui/ausgabewahl_abbruch.h"

#include <QLabel>

namespace foundation {

TABBRUCHF::TABBRUCHF(QWidget *owner) : TEntryForm(owner)
{
    setWindowTitle(QStringLiteral("Drucken ..."));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    setFixedSize(261, 129);
    Text = new QLabel(QStringLiteral("Sie können den Ausdruck mit dem Knopf abbrechen ..."), this);
    setTag(Text, 101);
    Text->setWordWrap(true);
    Text->setGeometry(8, 8, 245, 64);
    Button1 = new TButton(QStringLiteral("&Abbruch"), 2, this);
    Button1->setGeometry(86, 88, 89, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Cancel(Button1); });
}

void TABBRUCHF::zeigen()
{
    Zentrieren();
    // After centring, the window moves 30 pixels right and one window height (129 pixels) down,
    // away from the middle of its owner.
    move(x() + 30, y() + height());
    show();
}

void TABBRUCHF::Cancel(QObject *)
{
    // The window is not run modally, so it is only hidden; the flags record it as closed and
    // cancelled.
    FGeschlossen = true;
    FErgebnis = false;
    if (abgebrochen)
        abgebrochen();
    hide();
}

TDATEIVOR::TDATEIVOR(QWidget *owner) : TEntryForm(owner)
{
    setWindowTitle(QStringLiteral("Achtung ..."));
    setFixedSize(333, 145);
    Text = new QLabel(QStringLiteral("Die Datei ist bereits vorhanden. Bitte wählen Sie, ob die Daten ersetzt "
                                     "oder angehängt werden sollen."),
                      this);
    setTag(Text, 101);
    Text->setWordWrap(true);
    Text->setGeometry(8, 8, 317, 72);
    Anhaengen = new QPushButton(QStringLiteral("&Anhängen"), this);
    Anhaengen->setGeometry(8, 104, 100, 25);
    Ersetzen = new QPushButton(QStringLiteral("&Ersetzen"), this);
    Ersetzen->setGeometry(116, 104, 100, 25);
    Abbruch = new TButton(QStringLiteral("&Abbruch"), 2, this);
    Abbruch->setGeometry(224, 104, 100, 25);
    connect(Anhaengen, &QPushButton::clicked, this, [this] {
        // Each choice sets the flag before confirming, so the flag is current when Execute
        // returns.
        ersetzen_gewaehlt = false;
        OK(Anhaengen);
    });
    connect(Ersetzen, &QPushButton::clicked, this, [this] {
        ersetzen_gewaehlt = true;
        OK(Ersetzen);
    });
}

bool frage_datei_vorhanden(bool &Anhaengen, QWidget *owner)
{
    const bool ok = (new TDATEIVOR(owner))->Execute();
    // After Abbruch the flag keeps the value from an earlier question, so Anhaengen has meaning
    // only when the result is true.
    Anhaengen = !ersetzen_gewaehlt;
    return ok;
}

} // namespace foundation
