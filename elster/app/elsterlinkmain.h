#pragma once
// TfElsterlinkMain: the main window of elsterlink. Its menu offers the filing
// jobs, the fetch of the authority's change lists, the printing of payroll
// tax certificates, the settings, help and end. Every job runs to its end on
// the program's one thread, inside the base window's command dispatch, so a
// second command is refused while one runs.

#include "elster/app/auftraege.h"
#include "elster/app/jobrahmen.h"
#include "elster/app/passwortdialog.h"
#include "elster/app/protokollausgabe.h"
#include "foundation/ui/fzorvi.h"

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;

namespace elster_app {

class TfElsterlinkMain : public foundation::TFZorvi {
    Q_OBJECT
public:
    // Program-function numbers of the menu.
    enum Befehl {
        kLohnsteueranmeldung = 11,
        kUmsatzsteuervoranmeldung = 12,
        kSondervorauszahlung = 121,
        kLStBUebertragen = 13,
        kLStBProtokollanforderung = 14,
        kLStBDruck = 15,
        kAnmeldung = 16,
        kAbmeldung = 17,
        kAenderungslisten = 19,
        kAnmeldeliste = 181,
        kAbmeldeliste = 182,
        kMonatsliste = 183,
        kBruttoliste = 184,
        kParameterMenue = 20,
        kParameterBearbeiten = 21,
        kEnde = 90,
    };
    // The dynamic property with a change-list item's tag (101..104).
    static constexpr const char *kTag = "tag";

    // Reads the installation's configuration and evaluates the arguments
    // (the program's path first).
    explicit TfElsterlinkMain(const QStringList &argumente, QWidget *parent = nullptr);
    ~TfElsterlinkMain() override;

    void Kommando(int nr) override;

    // The job frame of the window (its protocol output can be replaced).
    Uebertragungsrahmen &rahmen() { return *FRahmen; }
    void setProtokollAusgabe(ProtokollAusgabe *ausgabe);
    // The filing jobs (their dialogs can be replaced in tests).
    Auftraege &auftraege() { return *FAuftraege; }

    // Month and year of the last payroll tax return ("MMJJJJ").
    const QString &zeitraum_mmjjjj() const { return FAuftraege->zeitraum_mmjjjj; }

    QMenu *menueDebug() const { return FDebug; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(const QStringList &argumente);
    void baueMenue();
    void ParameterBearbeiten();
    void Hilfe();
    void nochNichtImplementiert(int nr);

    DruckerProtokoll FDrucker;
    ProtokollAusgabe *FAusgabe = &FDrucker;
    PasswortDialog FPasswort{this};
    std::unique_ptr<Uebertragungsrahmen> FRahmen;
    std::unique_ptr<Auftraege> FAuftraege;
    QMenu *FDebug = nullptr;
};

} // namespace elster_app
