#pragma once
// Test doubles for the output engine's devices and dialogs.

#include "foundation/ausgabe.h"

#include <QFile>
#include <QStringList>

#include <deque>
#include <map>

namespace foundation::test {

// A channel that keeps its bytes in memory and fails on request.
struct SpeicherKanal : AusgabeKanal {
    // Not owned: the array must outlive the channel.
    QByteArray *ziel;
    // Each write takes one result from the front; a non-zero one fails that write without
    // appending, and once the queue is empty every write succeeds.
    std::deque<int> schreibFehler; // results of the next writes (0 = success)
    int schliessFehler = 0;
    int oeffnenFehler = 0;
    // Counts failed writes as well, so retries can be checked.
    int schreibVersuche = 0;
    explicit SpeicherKanal(QByteArray *z) : ziel(z) {}
    int oeffnen(bool anhaengen) override
    {
        // An open error is returned before anything else, leaving the target untouched.
        if (oeffnenFehler)
            return oeffnenFehler;
        // Opening without append empties the target, as a fresh file would be.
        if (!anhaengen)
            ziel->clear();
        return 0;
    }
    int schreibe(const QByteArray &b) override
    {
        ++schreibVersuche;
        if (!schreibFehler.empty()) {
            const int r = schreibFehler.front();
            schreibFehler.pop_front();
            if (r)
                return r;
        }
        *ziel += b;
        return 0;
    }
    int flush() override { return 0; }
    int schliessen() override { return schliessFehler; }
};

struct FakeDialoge : AusgabeDialoge {
    QStringList aufrufe;
    // Both the list dialog and the form dialog return this same choice.
    AusgabeWahl wahl;
    ListenVorgabe letzteVorgabe;
    DateiVorhanden antwort = DateiVorhanden::Ersetzen;
    bool abbruch = false;
    AusgabeWahl listenDialog(const ListenVorgabe &v) override
    {
        // Kept so that a test can check the preset the engine passed.
        letzteVorgabe = v;
        aufrufe << "liste";
        return wahl;
    }
    AusgabeWahl formularDialog(bool bildschirm) override
    {
        aufrufe << QString("formular:%1").arg(bildschirm);
        return wahl;
    }
    DateiVorhanden frage_datei_vorhanden(const QString &) override
    {
        aufrufe << "datei_vorhanden";
        return antwort;
    }
    void abbruchfensterZeigen() override { aufrufe << "abbruch_zeigen"; }
    void abbruchfensterSchliessen() override { aufrufe << "abbruch_schliessen"; }
    bool abbruchGedrueckt() override { return abbruch; }
};

struct FakeDde : DdeKlient {
    QStringList aufrufe;
    bool DDEVerbindenNeu(const QString &s, const QString &t) override
    {
        aufrufe << "verbinden:" + s + ":" + t;
        return true;
    }
    void DDESendeString(const QString &item, const QByteArray &text) override
    {
        // The text is logged decoded as Latin-1.
        aufrufe << item + ":" + QString::fromLatin1(text);
    }
    void DDELoesen() override { aufrufe << "loesen"; }
};

struct FakeDruckDienst : DruckDienst {
    QString warteschlange;
    QByteArray daten;
    int ergebnis = 0;
    int auftraege = 0;
    int druckeRoh(const QString &w, const QString &datei) override
    {
        ++auftraege;
        warteschlange = w;
        // The file is read at the moment of the call, so the data is captured even if the caller
        // deletes the file afterwards; it stays empty when the file cannot be read.
        QFile f(datei);
        if (f.open(QIODevice::ReadOnly))
            daten = f.readAll();
        return ergebnis;
    }
};

struct FakeBrowser : TextAnzeige {
    QString pfad;
    QByteArray inhalt;
    void zeigeDatei(const QString &p) override
    {
        pfad = p;
        QFile f(p);
        // Content stays from the previous call when the file cannot be opened.
        if (f.open(QIODevice::ReadOnly))
            inhalt = f.readAll();
    }
};

struct FakeVorschau : Vorschau {
    QByteArray daten;
    int seiten = 1;
    // naechsteSeite counts the page first and returns false once seiten reaches this value: with
    // 3, the first call gives 2 (true), the second 3 (false).
    int abbrechenBeiSeite = 0; // 0: never
    int zeilen = -1;
    bool gezeigt = false, geschlossen = false;
    // Every printer set reports 50 lines per page.
    int seitenzeilen(const DruckerSatz &) override { return 50; }
    bool oeffnen(int z) override
    {
        zeilen = z;
        return true;
    }
    void schreibe(const QByteArray &b) override { daten += b; }
    bool naechsteSeite() override
    {
        ++seiten;
        return abbrechenBeiSeite == 0 || seiten < abbrechenBeiSeite;
    }
    void zeigeUndWarte() override { gezeigt = true; }
    void schliessen() override { geschlossen = true; }
};

struct FakeWindowsDrucker : WindowsDrucker {
    QStringList ereignisse;
    DruckerMetrik m{50, 10, 12, 3300, 300};
    DruckerSchrift schrift;
    bool oeffnenOk = true;
    bool seiteEndeOk = true;
    int schliessErgebnis = 0;
    bool oeffnen(const DruckerSatz &s, bool xps, int kopien, bool quer) override
    {
        ereignisse << QString("oeffnen:%1:%2:%3:%4").arg(QString::fromLatin1(s.geraet())).arg(xps).arg(kopien).arg(quer);
        // Each open sets the current font's name to "Standard" whatever was set before; the call
        // is logged even when oeffnenOk is false.
        schrift.name = "Standard";
        return oeffnenOk;
    }
    DruckerMetrik metrik() override { return m; }
    void setzeRaender(int o, int u, int l) override { ereignisse << QString("raender:%1:%2:%3").arg(o).arg(u).arg(l); }
    DruckerSchrift aktuelleSchrift() override { return schrift; }
    void setzeSchrift(const DruckerSchrift &f) override
    {
        schrift = f;
        ereignisse << "schrift:" + QString::fromLatin1(f.name) + ":" + QString::number(f.groesse);
    }
    void schreibeText(const QByteArray &t) override
    {
        // Empty texts are not logged, so the log shows only text that was written.
        if (!t.isEmpty())
            ereignisse << "text:" + QString::fromLatin1(t);
    }
    void zeilenende() override { ereignisse << "eol"; }
    void flush() override {}
    // A fixed character width of 20 keeps layout results predictable.
    int zeichenbreite() override { return 20; }
    void zeichne_grafikelement(const QByteArray &, int w) override { ereignisse << QString("grafik:%1").arg(w); }
    bool seite_beenden() override
    {
        ereignisse << "seite_beenden";
        // Logged before the result, so a failed page end still appears in the log.
        return seiteEndeOk;
    }
    bool seite_beginnen() override
    {
        ereignisse << "seite_beginnen";
        return true;
    }
    void setze_schacht(int s) override { ereignisse << QString("schacht:%1").arg(s); }
    void drucke_rtfdatei(const QString &d) override { ereignisse << "rtf:" + d; }
    void drucke_bilddatei(const QString &d) override { ereignisse << "bild:" + d; }
    void zuruecksetzen(bool k, bool q) override { ereignisse << QString("zuruecksetzen:%1:%2").arg(k).arg(q); }
    int schliessen() override
    {
        ereignisse << "schliessen";
        return schliessErgebnis;
    }
};

} // namespace foundation::test
