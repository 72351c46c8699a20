#pragma once
// Plain message and question boxes of the general helpers. Byte texts are in
// the DOS code page and shown through the OEM conversion (code page 850);
// QString texts are shown as they are. Boxes without a parent go through the
// installed Ui, so that engines and tests see them.

#include <QByteArray>
#include <QString>

class QWidget;

namespace foundation {

// "Hinweis" box with OK, owned by `hauptform`.
void meldung(const QByteArray &S);
void meldung(const QString &S);
void meldung(const char *utf8);
// The same box owned by Parent.
void meldungp(QWidget *Parent, const QByteArray &S);
void meldungp(QWidget *Parent, const QString &S);
// A box over Parent with OK and "Abbrechen": true to go on.
bool meldung2p(QWidget *Parent, const QByteArray &S);
bool meldung2p(QWidget *Parent, const QString &S);
// Yes/no question ("&Ja" / "&Nein", the keys J and N); true for yes.
bool janein(const QByteArray &S);
bool janein(const QString &S);
bool janein(const char *utf8);
bool janeinp(QWidget *Parent, const QByteArray &S);
bool janeinp(QWidget *Parent, const QString &S);
void piep();

} // namespace foundation
