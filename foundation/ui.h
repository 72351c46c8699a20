#pragma once
// How engines talk to the user. Engines never open windows: they call the Ui
// that the program installed (the Qt one in foundation/ui, a recording one in
// tests, the headless default otherwise).

#include <QString>
#include <QStringList>

#include <deque>

namespace foundation {

enum class MessageKind { Information, Warning, Error, Confirmation };

class Ui {
public:
    virtual ~Ui() = default;

    // A modal box with an OK button.
    virtual void message(const QString &title, const QString &text, MessageKind kind) = 0;
    // A modal yes/no question; true for yes. Closing the box counts as no.
    virtual bool question(const QString &title, const QString &text) = 0;

    // The progress window: text mode with up to eight lines, or bar mode.
    virtual void progressOpen(const QString &title, int lines) = 0;
    virtual void progressLine(int line, const QString &text) = 0;
    virtual void progressBarOpen(const QString &title) = 0;
    virtual void progressPercent(int percent) = 0;
    virtual void progressClose() = 0;
    // The user asked the running job to stop ("&Abbruch" or Escape).
    virtual bool progressAborted() const = 0;

    // Processes pending window events while a job runs; user input to other
    // windows stays blocked.
    virtual void pump() = 0;
};

// The Ui the program installed; never null (a headless one by default).
Ui &ui();
// Installs a Ui (nullptr restores the headless default). The caller keeps ownership.
void setUi(Ui *ui);

// Writes messages to standard error and answers every question with the
// configured answer. Used when no window system is there.
class HeadlessUi : public Ui {
public:
    bool answer = false;

    void message(const QString &title, const QString &text, MessageKind kind) override;
    bool question(const QString &title, const QString &text) override;
    void progressOpen(const QString &, int) override {}
    void progressLine(int, const QString &) override {}
    void progressBarOpen(const QString &) override {}
    void progressPercent(int) override {}
    void progressClose() override {}
    bool progressAborted() const override { return false; }
    void pump() override {}
};

// Records every call as one line ("message|Titel|Text", "question|Titel|Text",
// "progressOpen|Titel|3", "line|2|Text", "bar|Titel", "percent|50", "close")
// and answers questions from a queue (no when the queue is empty).
class RecordingUi : public Ui {
public:
    QStringList events;
    std::deque<bool> answers;
    bool aborted = false;
    int pumps = 0;

    void message(const QString &title, const QString &text, MessageKind kind) override;
    bool question(const QString &title, const QString &text) override;
    void progressOpen(const QString &title, int lines) override;
    void progressLine(int line, const QString &text) override;
    void progressBarOpen(const QString &title) override;
    void progressPercent(int percent) override;
    void progressClose() override;
    bool progressAborted() const override { return aborted; }
    void pump() override { ++pumps; }
};

// Installs a Ui for the lifetime of the object (tests, nested jobs).
class ScopedUi {
public:
    explicit ScopedUi(Ui &u);
    ~ScopedUi();
    ScopedUi(const ScopedUi &) = delete;
    ScopedUi &operator=(const ScopedUi &) = delete;

private:
    Ui *previous_;
};

} // namespace foundation
