/*
 * Routes the general message and question helpers either to the installed Ui when there is no
 * parent or to a titled dialog over the given widget. Byte overloads decode code page 850 and char
 * pointer overloads decode UTF-8, then forward to the QString versions.
 */
#include "foundation/ui/meldung.h"

#include "foundation/ui.h"
#include "foundation/ui/delputil.h"
#include "platform/text/codepage.h"

#include <QApplication>

namespace foundation {
namespace {

QString oem(const QByteArray &s) { return platform::text::decode(platform::text::CodePage::Cp850, s); }

const QString kHinweis = QStringLiteral("Hinweis");

} // namespace

void meldung(const QString &S) { ui().message(kHinweis, S, MessageKind::Information); }
void meldung(const QByteArray &S) { meldung(oem(S)); }
void meldung(const char *utf8) { meldung(QString::fromUtf8(utf8)); }

void meldungp(QWidget *Parent, const QString &S)
{
    // Without a parent the box goes through the Ui, like meldung.
    if (!Parent) {
        meldung(S);
        return;
    }
    MessageDlgTitel(Parent, kHinweis, S, MsgDlgType::Information, mbOK);
}
void meldungp(QWidget *Parent, const QByteArray &S) { meldungp(Parent, oem(S)); }

bool meldung2p(QWidget *Parent, const QString &S)
{
    // Only OK counts as going on; closing the box any other way gives false.
    return MessageDlgTitel(Parent, kHinweis, S, MsgDlgType::Information, mbOK | mbCancel) == mrOk;
}
bool meldung2p(QWidget *Parent, const QByteArray &S) { return meldung2p(Parent, oem(S)); }

bool janein(const QString &S) { return ui().question(QStringLiteral("Frage"), S); }
bool janein(const QByteArray &S) { return janein(oem(S)); }
bool janein(const char *utf8) { return janein(QString::fromUtf8(utf8)); }

bool janeinp(QWidget *Parent, const QString &S)
{
    // A null parent falls back to the Ui question.
    if (!Parent)
        return janein(S);
    return MessageDlgTitel(Parent, QStringLiteral("Frage"), S, MsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
}
bool janeinp(QWidget *Parent, const QByteArray &S) { return janeinp(Parent, oem(S)); }

void piep() { QApplication::beep(); }

} // namespace foundation
