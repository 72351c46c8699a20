#pragma once
// The transfer status file "elsterlink_r.ini" in the working folder: one
// status character per transfer kind, client, year and period, shown by the
// parameter dialog period by period.

#include <QString>

namespace elster {

// While true schreibe_rueckgabestatus writes nothing (views of the archive).
inline bool nur_anzeigen = false;

inline constexpr const char *status_unbekannt = "????????????";

// The status file in the working folder, found without regard to case.
QString statusdatei();

// The two-letter code of a transfer kind; empty for a kind without code.
QString status_code(int art);
// The key: code, client (3) and year (4), e.g. "LA0012013".
QString status_schluessel(int art, const QString &mandant, const QString &jahr);

// The 12-character status text; "????????????" when missing or unreadable.
QString lies_rueckgabestatus(int art, const QString &mandant, const QString &jahr);
// Sets the character of the period ("01".."12") and writes the text back.
// Re-reads, modifies and saves under an exclusive lock, so that two
// workstations writing different periods keep both.
void schreibe_rueckgabestatus(int art, const QString &mandant, const QString &jahr, QChar status,
                              const QString &periode);
// The 11-character column text for the status character; "  ---------" when
// the file to check does not exist; empty for an unknown character.
QString status_text(const QString &pruefdatei, const QString &status);
// Deletes the answer file of the protocol request and marks the request due.
void loesche_protokollantwort(const QString &protokollantwortdatei, const QString &mandant, const QString &jahr,
                              const QString &periode);

} // namespace elster
