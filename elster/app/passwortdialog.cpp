/*
 * Asks for the signature file's password in a masked input box of at most 30 characters; on cancel
 * it returns false and leaves the password as it was.
 */
#include "elster/app/passwortdialog.h"

#include <QInputDialog>
#include <QLineEdit>

namespace elster_app {

bool PasswortDialog::frage(QString &passwort)
{
    QInputDialog d(FBesitzer);
    d.setWindowTitle(QStringLiteral("Passwort für digitale Signatur"));
    d.setLabelText(QStringLiteral("Passwort:"));
    d.setTextEchoMode(QLineEdit::Password);
    d.setOkButtonText(QStringLiteral("&OK"));
    d.setCancelButtonText(QStringLiteral("Abbruch"));
    if (auto *feld = d.findChild<QLineEdit *>())
        feld->setMaxLength(30);
    if (d.exec() != QDialog::Accepted)
        return false;
    passwort = d.textValue();
    return true;
}

} // namespace elster_app
