#pragma once
// The dialog in which the user chooses the signature certificate of a job
// from the certificate store (rows: certificates with digital-signature usage).

#include "elster/core/zertifikate.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace elster {

class TfSelWinCert : public QDialog {
    Q_OBJECT
public:
    explicit TfSelWinCert(ZertifikatsWahl &wahl, QWidget *owner = nullptr);

    QTreeWidget *lvCerificates = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *dlbPrivateKey = nullptr;
    QLabel *dlbUsage = nullptr;
    QTimer *Timer1 = nullptr;

    // The entry index of the remembered certificate, -1 for none.
    int gemerkt() const { return gemerkt_; }
    // Keeps the remembered certificate's common name as the chosen name.
    bool uebernehmeAuswahl();

private:
    void FormCreate();
    void zeigeDetails();
    void auswahlGeaendert();
    void doppelklick();
    void btnOKClick();
    void Timer1Timer();

    ZertifikatsWahl &wahl_;
    int gemerkt_ = -1;
};

// Reads the store (asking for passwords of protected files) and creates the dialog.
TfSelWinCert *erzeuge_zertifikatswahl(QWidget *owner, ZertifikatsWahl &wahl = zertifikatswahl());
// Shows the dialog; on OK the chosen name is kept in the choice.
bool waehle_zertifikat(QWidget *owner, TfSelWinCert *dialog);
void gib_zertifikatswahl_frei(TfSelWinCert *&dialog);

} // namespace elster
