#pragma once
// The text browser "Textbrowser" that shows the screen output of a job: a
// read-only view of a file of DOS code-page lines with line and column, a
// search, go-to-line, select-all, copy, printing, and a switch to the OEM
// font (right mouse button) for files with box-drawing characters.

#include "foundation/ausgabe_geraete.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace foundation {

// The last text searched for (kept for the next search dialog).
inline QString letzter_suchtext;

// Printing from the browser; the program installs the printer back end here.
// Without it the print button is hidden.
using TextbrowserDrucken = std::function<void(const QStringList &zeilen, QWidget *fenster)>;
void setze_textbrowser_drucken(TextbrowserDrucken f);

class TTextBrow;

// The search dialog "Suchen" (stays open for further searches).
class TFFind : public QDialog {
    Q_OBJECT
public:
    explicit TFFind(TTextBrow *browser);
    QLineEdit *feldText() const { return text_; }
    QRadioButton *vorwaerts() const { return vor_; }
    QRadioButton *rueckwaerts() const { return rueck_; }
    QCheckBox *grossKlein() const { return gross_; }
    // "&Suchen": searches from the caret; false when nothing was found.
    bool suchen();

private:
    TTextBrow *browser_;
    QLineEdit *text_;
    QRadioButton *vor_, *rueck_;
    QCheckBox *gross_;
};

class TTextBrow : public QDialog {
    Q_OBJECT
public:
    explicit TTextBrow(QWidget *parent = nullptr);

    // The file's lines, as they are shown.
    void setzeZeilen(const QList<QByteArray> &zeilen);
    bool ladeDatei(const QString &pfad);
    int zeilenanzahl() const { return int(zeilen_.size()); }
    QString angezeigteZeile(int n) const; // n from 1

    // Font and window size for the first lines' longest length.
    void passe_browser_an(int laengste, const QRect &bildschirm, int dpi);
    void oem_schrift(bool ein);
    bool oemSchrift() const { return oem_; }

    // Caret to the start of line n, limited to 1..number of lines.
    void gehe_zu(long n);
    // Caret position from 1.
    int zeile() const;
    int spalte() const;
    QString statusZeile() const;
    QString statusSpalte() const;

    bool suche_im_browser(const QString &text, bool rueckwaerts, bool grossKlein);

    QPlainTextEdit *viewer() const { return viewer_; }
    QPushButton *knopf(const QString &beschriftung) const;

public slots:
    void markieren();
    void clipboard();
    void gehezuDialog();
    void suchenDialog();
    void drucken();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void anzeigen();
    void zeigeStatus();

    QList<QByteArray> zeilen_;
    bool oem_ = false;
    QPlainTextEdit *viewer_;
    QLabel *zeileLabel_, *spalteLabel_;
    QWidget *knoepfe_;
    TFFind *suche_ = nullptr;
};

// Shows a screen file modally; a missing file gives the message
// "Datei (...) nicht gefunden" and no window.
void zeige_textdatei(const QString &datei);

// The browser as the output engine's screen display.
class TextbrowserAnzeige : public TextAnzeige {
public:
    void zeigeDatei(const QString &pfad) override { zeige_textdatei(pfad); }
};

} // namespace foundation
