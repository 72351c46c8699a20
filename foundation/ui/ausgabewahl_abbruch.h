#pragma once
// TABBRUCHF: the window "Drucken ..." that stays on top while a job runs;
// its button "&Abbruch" stops the job (`DruckError` 255).

#include "foundation/ui/entryform.h"

#include <functional>

class QLabel;

namespace foundation {

class TABBRUCHF : public TEntryForm {
    Q_OBJECT
public:
    explicit TABBRUCHF(QWidget *owner = nullptr);

    // Centres the window over its owner, moves it down by its own height
    // and 30 pixels to the right and shows it without waiting.
    void zeigen();

    void Cancel(QObject *Sender) override;
    void Ende(QObject *Sender) override { Cancel(Sender); }

    // Called when the user pressed "&Abbruch".
    std::function<void()> abgebrochen;

    QLabel *Text;
    TButton *Button1;
};

// TDATEIVOR: "Achtung ...", the output file exists: append, replace or cancel.
class TDATEIVOR : public TEntryForm {
    Q_OBJECT
public:
    explicit TDATEIVOR(QWidget *owner = nullptr);

    QLabel *Text;
    QPushButton *Anhaengen, *Ersetzen;
    TButton *Abbruch;
};

// The choice of the last TDATEIVOR: true for "&Ersetzen".
inline bool ersetzen_gewaehlt = false;

// Runs TDATEIVOR; true when confirmed, then Anhaengen := not ersetzen_gewaehlt.
bool frage_datei_vorhanden(bool &Anhaengen, QWidget *owner = nullptr);

} // namespace foundation
