#pragma once
// The Ui of the programs: message boxes over the main window, the progress
// window with "&Abbruch", and the message pump that blocks other input.
// Install with foundation::setUi(&qtUi) after creating the QApplication.

#include "foundation/ui.h"

namespace foundation {

class QtUi : public Ui {
public:
    // Also installs the help window for the help routines.
    QtUi();

    void message(const QString &title, const QString &text, MessageKind kind) override;
    bool question(const QString &title, const QString &text) override;
    void progressOpen(const QString &title, int lines) override;
    void progressLine(int line, const QString &text) override;
    void progressBarOpen(const QString &title) override;
    void progressPercent(int percent) override;
    void progressClose() override;
    bool progressAborted() const override;
    void pump() override;

private:
    bool balken_ = false;
};

} // namespace foundation
