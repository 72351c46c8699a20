/*
 * Keeps one process-wide pointer to the installed Ui. ui() falls back to a lazily created
 * HeadlessUi while that pointer is null. setUi and ScopedUi only swap the pointer and never own
 * the object. RecordingUi turns each call into a text line in events for tests.
 */
#include "foundation/ui.h"

#include <cstdio>

namespace foundation {

namespace {
HeadlessUi &headless()
{
    // Created on first use and kept for the rest of the program, so the reference ui() returns
    // stays valid.
    static HeadlessUi h;
    return h;
}
Ui *current = nullptr;
} // namespace

Ui &ui() { return current ? *current : headless(); }

void setUi(Ui *u) { current = u; }

void HeadlessUi::message(const QString &title, const QString &text, MessageKind)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

bool HeadlessUi::question(const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s: %s -> %s\n", qPrintable(title), qPrintable(text), answer ? "Ja" : "Nein");
    return answer;
}

void RecordingUi::message(const QString &title, const QString &text, MessageKind)
{
    events << QStringLiteral("message|%1|%2").arg(title, text);
}

bool RecordingUi::question(const QString &title, const QString &text)
{
    events << QStringLiteral("question|%1|%2").arg(title, text);
    // The question is recorded before answering. An exhausted queue answers no.
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void RecordingUi::progressOpen(const QString &title, int lines)
{
    events << QStringLiteral("progressOpen|%1|%2").arg(title).arg(lines);
}

void RecordingUi::progressLine(int line, const QString &text)
{
    events << QStringLiteral("line|%1|%2").arg(line).arg(text);
}

void RecordingUi::progressBarOpen(const QString &title) { events << QStringLiteral("bar|%1").arg(title); }

void RecordingUi::progressPercent(int percent) { events << QStringLiteral("percent|%1").arg(percent); }

void RecordingUi::progressClose() { events << QStringLiteral("close"); }

// The destructor restores the Ui that was current at construction. Nested ScopedUi objects must
// therefore end in reverse order of creation, or an outer Ui would be reinstalled too early.
ScopedUi::ScopedUi(Ui &u) : previous_(current) { current = &u; }

ScopedUi::~ScopedUi() { current = previous_; }

} // namespace foundation
