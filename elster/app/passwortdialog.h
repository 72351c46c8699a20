#pragma once
// "Passwort für digitale Signatur": asks for the password of the signature
// file. SEAM: a plain input box until the form TfPWSig is built.

#include "elster/core/signatur.h"

class QWidget;

namespace elster_app {

class PasswortDialog : public elster::SignaturPasswortDialog {
public:
    explicit PasswortDialog(QWidget *besitzer = nullptr) : FBesitzer(besitzer) {}
    bool frage(QString &passwort) override;

private:
    QWidget *FBesitzer;
};

} // namespace elster_app
