#pragma once
// TfWahl ("Parameter"): client, year, period and real or test transfer of a
// filing job, and the archive of its transfers: the twelve period lines show
// whether the input file exists and how the last transfer ended; the popup
// menu shows the stored files of a period.
#include "foundation/ui/entryform.h"

#include <QString>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;

namespace elster {

// The tax year of a period line: its digits when they are exactly four and
// begin with "20", else the year.
QString steuerjahr_aus_periode(const QString &zeile, const QString &jahr);

class TfWahl : public foundation::TEntryForm {
    Q_OBJECT
public:
    explicit TfWahl(QWidget *owner = nullptr);

    int art = 0;
    QString basisordner; // holds the client folders; local path ending in "/"

    void SetzeArt(int neue_art);
    void FuelleJahre();
    void FuellePerioden();
    void PruefeDrucken();
    QString OriginalDatei();
    QString GesendeteDatei();
    QString AntwortDatei();
    // The path of a fetch step file of the chosen period ("1an".."6ab").
    QString AbholDatei(const QString &stufe, bool &vorhanden);

    // Event handlers.
    void cBoxMandantChange();
    void cBoxJahrChange();
    void ListBox1Click();
    void ListBox1DblClick();
    void btnsaveClick();
    void btncancelClick();
    void btnDruckenClick();
    void PopupMenu1Popup();
    void mnuOrgZeigenClick();
    void mnusendZeigenClick();
    void mnuAntwortClick();
    void mnuXmlOriginalClick();

    QGroupBox *GroupBox1, *GroupBox2;
    QComboBox *cBoxMandant, *cBoxJahr, *cBoxTestmerker;
    QLabel *lblart, *lblSignatur, *lblErzeugt, *lblUebermittelt;
    QListWidget *ListBox1;
    QPushButton *btnsave, *btncancel, *btnDrucken;
    QMenu *PopupMenu1;
    QAction *mnuOrgZeigen, *mnusendZeigen, *mnuAntwort, *mnuXmlOriginal, *popAbholliste;
    std::array<QAction *, 6> pophol{};

private:
    void FormCreate();
    QString jahresordner() const;
    // The existing file (any case) or the path as given.
    QString datei(const QString &relativ) const;
    bool existiert(const QString &relativ) const;
    QString pp() const;
    QString zeile() const;
    void setzeAuswahl();
    void setzeDateinamen();
    bool fragePeriode(const QString &text);
};

} // namespace elster
