/*
 * Exercises TEntryForm through TestForm, a subclass with one tagged control of each field kind
 * plus buttons tagged 1, 2, 3, 11 to 22 and optionally 10, whose F-key and page operations only
 * append to a log. Variables are bound to tags with the Add* calls. TransferData(2) copies the
 * variables into the controls, TransferData(1) copies the controls back, and other directions do
 * nothing. Binding checks run in death-test child processes, because a wrong binding ends the
 * program. Dialog tests use lauf or whenModal to act on the form once it is modal and then close
 * it; the fixture's RecordingUi collects every message as text.
 */
#include "foundation/ui/entryform.h"

#include "foundation/ui.h"
#include "foundation/ui/fnix_ui.h"
#include "foundation/ui/tests/qt_test_support.h"
#include "platform/text/real48.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

using namespace foundation;
using testsupport::sendKey;
using testsupport::whenModal;

// The same global Qt environment as the other test files, registered at static initialisation.
static ::testing::Environment *const kQtEnv = ::testing::AddGlobalTestEnvironment(new testsupport::QtAppEnvironment);

namespace {

// A dialog with one field of each kind, the buttons of every tag and a log
// of the operations the keys and buttons reached.
class TestForm : public TEntryForm {
public:
    explicit TestForm(QWidget *owner = nullptr, bool mitEnde = false) : TEntryForm(owner)
    {
        // Field tags start at 100; the string field's length of 10 must equal the length later
        // passed to AddString, or registration ends the program.
        str = feld(PictureDataType::String, 100, 10);
        word = feld(PictureDataType::Word, 101);
        lint = feld(PictureDataType::LongInt, 102);
        real = feld(PictureDataType::Real, 103);
        real->setPictureMask(QStringLiteral("#########.##"));
        integer = feld(PictureDataType::Integer, 104);
        byte = feld(PictureDataType::Byte, 105);
        zeichen = feld(PictureDataType::Char, 106);
        datum = feld(PictureDataType::Date, 107);
        zeit = feld(PictureDataType::Time, 108);
        zeichenfeld = feld(PictureDataType::String, 109, 6);
        jn = feld(PictureDataType::YesNo, 110);
        cent = feld(PictureDataType::Double, 111);
        cent->setPictureMask(QStringLiteral("#####.##"));
        zehntausend = feld(PictureDataType::Double, 112);
        zehntausend->setPictureMask(QStringLiteral("#####.####"));
        kurz = feld(PictureDataType::String, 113, 10);
        check = new TCheckBox(QStringLiteral("Prüfen"), 120, this);
        radio = new TRadioButton(QStringLiteral("Eins"), 121, this);
        gruppe = new TRadiogroup(QStringLiteral("Gruppe"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 122, this);
        combo = new TComboBox(123, this);
        combo->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        dosLabel = new QLabel(this);
        setTag(dosLabel, 124);
        memo = new TMemo(125, this);
        for (int tag : {1, 2, 3, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
            new TButton(QStringLiteral("B%1").arg(tag), tag, this);
        if (mitEnde)
            new TButton(QStringLiteral("Ende"), 10, this);
        resize(300, 200);
    }

    TOvcPictureField *feld(PictureDataType t, int tag, int len = 0)
    {
        // A field created without a length gets 32767 characters.
        auto *f = new TOvcPictureField(t, len > 0 ? len : 32767, this);
        setTag(f, tag);
        return f;
    }

    // Each override logs its operation together with the sender's tag, so key tests can check both
    // which operation ran and through which button.
    void F2Button(QObject *s) override { log << QStringLiteral("F2Button:%1").arg(tagOf(s)); }
    void F5Button(QObject *s) override { log << QStringLiteral("F5Button:%1").arg(tagOf(s)); }
    void F10Button(QObject *s) override { log << QStringLiteral("F10Button:%1").arg(tagOf(s)); }
    void PgDnButton(QObject *s) override { log << QStringLiteral("PgDnButton:%1").arg(tagOf(s)); }
    void PgUpButton(QObject *s) override { log << QStringLiteral("PgUpButton:%1").arg(tagOf(s)); }

    TOvcPictureField *str, *word, *lint, *real, *integer, *byte, *zeichen, *datum, *zeit, *zeichenfeld, *jn, *cent,
        *zehntausend, *kurz;
    TCheckBox *check;
    TRadioButton *radio;
    TRadiogroup *gruppe;
    TComboBox *combo;
    QLabel *dosLabel;
    TMemo *memo;
    QStringList log;
};

class EntryFormTest : public ::testing::Test {
protected:
    // Every test starts with centring on, whatever a previous test left in this global.
    void SetUp() override { EFZentrieren = true; }
    RecordingUi rec;
    // Declared after rec, so it is built after rec and destroyed before it; while it exists,
    // messages are recorded in rec.
    ScopedUi scoped{rec};
};

// ---- transfer kinds, both ways ---------------------------------------------

TEST_F(EntryFormTest, NumericKindsShowTheVariableAndTakeTheFieldBack)
{
    TestForm f;
    std::uint16_t w = 65535;
    std::int32_t l = -2000000000;
    std::int16_t i = -32768;
    std::uint8_t b = 255;
    double r = 1234.56;
    f.AddWord(101, w);
    f.AddLongInt(102, l);
    f.AddReal(103, r);
    f.AddInteger(104, i);
    f.AddByte(105, b);
    // Direction 2 fills the fields: the word maximum 65535 and the integer minimum -32768 must
    // show unchanged, and the real is shown with a decimal comma.
    f.TransferData(2);
    EXPECT_EQ(f.word->text(), "65535");
    EXPECT_EQ(f.lint->text(), "-2000000000");
    EXPECT_EQ(f.real->text(), "1234,56");
    EXPECT_EQ(f.integer->text(), "-32768");
    EXPECT_EQ(f.byte->text(), "255");

    f.word->setText("7");
    f.lint->setText("2147483647");
    f.real->setText("0,1");
    f.integer->setText("32767");
    f.byte->setText("0");
    // Direction 1 reads the fields back; 2147483647 and 32767 are the upper limits of their types
    // and must arrive exactly.
    f.TransferData(1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(l, 2147483647);
    // A 6-byte real comes back with its own precision.
    EXPECT_EQ(r, platform::text::toReal48Precision(0.1));
    EXPECT_EQ(i, 32767);
    EXPECT_EQ(b, 0);
}

TEST_F(EntryFormTest, OutOfRangeValuesAreRefusedNeverWrapped)
{
    struct Fall {
        const char *text;
        int tag;
    };
    // Each case overflows its type by one, goes below an unsigned range, or is not a whole number;
    // every case must leave all four variables at 11 to 14.
    const Fall faelle[] = {{"65536", 101}, {"-1", 101}, {"2147483648", 102}, {"32768", 104},
                           {"256", 105},   {"-1", 105}, {"1,5", 101},        {"abc", 102}};
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(std::string(fall.text) + " in " + std::to_string(fall.tag));
        // A fresh form per case, so a refused value cannot carry over into the next case.
        TestForm f;
        std::uint16_t w = 11;
        std::int32_t l = 12;
        std::int16_t i = 13;
        std::uint8_t b = 14;
        f.AddWord(101, w);
        f.AddLongInt(102, l);
        f.AddInteger(104, i);
        f.AddByte(105, b);
        f.TransferData(2);
        auto *feld = qobject_cast<TOvcPictureField *>(f.FindTag(fall.tag));
        feld->setText(QString::fromLatin1(fall.text));
        f.TransferData(1);
        EXPECT_EQ(w, 11);
        EXPECT_EQ(l, 12);
        EXPECT_EQ(i, 13);
        EXPECT_EQ(b, 14);
        // Leaving the field shows the refusal and restores the last value.
        rec.events.clear();
        // checkValue must produce exactly one recorded message, the refusal, and a transfer
        // afterwards still leaves the word at 11.
        EXPECT_FALSE(feld->checkValue());
        ASSERT_EQ(rec.events.size(), 1);
        EXPECT_TRUE(rec.events[0].startsWith("message|Hinweis|Ungültiger Wert!")) << rec.events[0].toStdString();
        f.TransferData(1);
        EXPECT_EQ(w, 11);
    }
}

TEST_F(EntryFormTest, StringKindsCutToTheFieldAndKeepAnsiBytes)
{
    TestForm f;
    QByteArray s = "Gr\xf6\xdf" "e und mehr als zehn";   // ANSI "Größe ..."
    QByteArray k = "abcdefghijkl";
    // The byte array holds more than 10 characters but the field takes 10, so the display stops
    // after "Größe und ".
    f.AddString(100, s, 10);
    f.AddStringShort(113, k, 10);
    f.TransferData(2);
    EXPECT_EQ(f.str->text(), QStringLiteral("Größe und "));
    // Kind 21 shows one character fewer than the field holds.
    EXPECT_EQ(f.kurz->text(), QStringLiteral("abcdefghi"));
    f.str->setText(QStringLiteral("Müller"));
    // On the way back all ten digits arrive, although this kind showed only nine going in.
    f.kurz->setText(QStringLiteral("0123456789"));
    f.TransferData(1);
    EXPECT_EQ(s, QByteArray("M\xfcller"));
    EXPECT_EQ(k, QByteArray("0123456789"));
}

TEST_F(EntryFormTest, DatesUseTheFieldEpochAndEmptyIsZero)
{
    struct Fall {
        std::uint16_t tag;
        const char *anzeige;
    };
    // 0 and 0xFFFF both mean no date and show an empty field; the other cases span the range, and
    // 65378 is the last day that can be shown.
    const Fall faelle[] = {{0, ""}, {0xFFFF, ""}, {1, "02.01.1900"}, {36524, "01.01.2000"}, {65378, "31.12.2078"}};
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.tag);
        TestForm f;
        std::uint16_t d = fall.tag;
        f.AddDate(107, d);
        f.TransferData(2);
        EXPECT_EQ(f.datum->text(), QString::fromLatin1(fall.anzeige));
        // rawData is read as a 32-bit day number: tag 1 gives 1 + 109573 = 109574, and an empty
        // date gives -1.
        const std::int32_t raw = *reinterpret_cast<const std::int32_t *>(f.datum->rawData().constData());
        EXPECT_EQ(raw, (fall.tag == 0 || fall.tag == 0xFFFF) ? -1 : fall.tag + 109573);
        f.TransferData(1);
        // An empty field gives 0, never 0xFFFF.
        EXPECT_EQ(d, fall.tag == 0xFFFF ? 0 : fall.tag);
    }
    // Dates a day number cannot carry are refused.
    for (const char *text : {"31.12.1899", "01.01.2079", "31.02.2020"}) {
        TestForm f;
        std::uint16_t d = 500;
        f.AddDate(107, d);
        f.datum->setText(QString::fromLatin1(text));
        // Each text is refused, either outside the range of day numbers or not a real date, so d
        // keeps 500 and the field carries an error text.
        f.TransferData(1);
        EXPECT_EQ(d, 500) << text;
        EXPECT_FALSE(f.datum->validationError().isEmpty()) << text;
    }
}

TEST_F(EntryFormTest, RawCharArrayTimeAndScaledKinds)
{
    TestForm f;
    char c = '\xe4';   // ANSI ä
    char feld[6] = {'a', '\0', 'b', 'c', '\0', 'd'};
    std::int32_t sek = 3600 + 120;
    std::int64_t cent = 123456;       // 1234,56
    std::int64_t zehnt = -12345678;   // -1234,5678
    f.AddChar(106, c);
    // The NUL bytes at positions 1 and 4 are shown as spaces, giving "a bc d".
    f.AddCharArray(109, feld, 6);
    // 3720 seconds is one hour and two minutes, shown as 01:02 without seconds.
    f.AddTime(108, sek);
    f.AddHundredths(111, cent);
    f.AddTenThousandths(112, zehnt);
    f.TransferData(2);
    EXPECT_EQ(f.zeichen->text(), QStringLiteral("ä"));
    EXPECT_EQ(f.zeichenfeld->text(), QStringLiteral("a bc d"));
    EXPECT_EQ(f.zeit->text(), QStringLiteral("01:02"));
    EXPECT_EQ(f.cent->text(), QStringLiteral("1234,56"));
    EXPECT_EQ(f.zehntausend->text(), QStringLiteral("-1234,5678"));

    f.zeichen->setText(QStringLiteral("Z"));
    f.zeichenfeld->setText(QStringLiteral("xy"));
    f.zeit->setText(QStringLiteral("23:59"));
    f.cent->setText(QStringLiteral("0,29"));   // 28.999999... in binary
    f.zehntausend->setText(QStringLiteral("1,00005"));
    // On the way back "xy" is padded with spaces to all 6 bytes, 23:59 gives 86340 seconds, 0,29
    // must round to 29 rather than truncate to 28, and 1,00005 times 10000 is 10000.5, which must
    // become 10001.
    f.TransferData(1);
    EXPECT_EQ(c, 'Z');
    EXPECT_EQ(QByteArray(feld, 6), QByteArray("xy    "));
    EXPECT_EQ(sek, 23 * 3600 + 59 * 60);
    EXPECT_EQ(cent, 29);
    EXPECT_EQ(zehnt, 10001);

    // An hour above 23 cannot be read, and the variable is set to -1 rather than left unchanged.
    f.zeit->setText(QStringLiteral("25:00"));
    f.TransferData(1);
    EXPECT_EQ(sek, -1);
}

TEST_F(EntryFormTest, BooleanChoiceAndTextKinds)
{
    TestForm f;
    bool jn = true, chk = true, rad = true;
    std::int16_t gruppe = 2, combo = 1;
    QByteArray dos = "Stra\xe1" "e";   // DOS ß
    QString lang = QStringLiteral("Zeile 1\nZeile 2");
    f.AddYesNo(110, jn);
    f.AddYesNo(120, chk);
    f.AddYesNo(121, rad);
    f.AddRadioGroup(122, gruppe);
    f.AddComboBox(123, combo);
    f.AddDosText(124, dos, 20);
    f.AddLongString(125, lang);
    // The same AddYesNo call yields three kinds, chosen by the control behind the tag: a picture
    // field, a check box and a radio button.
    ASSERT_EQ(f.transferListe().size(), 7u);
    EXPECT_EQ(f.transferListe()[0].Art, taBoolean);
    EXPECT_EQ(f.transferListe()[1].Art, taCheckBox);
    EXPECT_EQ(f.transferListe()[2].Art, taRadioButton);
    f.TransferData(2);
    EXPECT_EQ(f.jn->text(), "J");
    EXPECT_TRUE(f.check->isChecked());
    EXPECT_TRUE(f.radio->isChecked());
    EXPECT_EQ(f.gruppe->itemIndex(), 2);
    EXPECT_EQ(f.combo->currentIndex(), 1);
    EXPECT_EQ(f.dosLabel->text(), QStringLiteral("Straße"));
    EXPECT_EQ(f.memo->toPlainText(), lang);

    f.jn->setText("N");
    f.check->setChecked(false);
    f.radio->setChecked(false);
    f.gruppe->setItemIndex(0);
    f.combo->setCurrentIndex(2);
    f.dosLabel->setText(QStringLiteral("geändert"));
    f.memo->setPlainText(QStringLiteral("neu"));
    f.TransferData(1);
    EXPECT_FALSE(jn);
    EXPECT_FALSE(chk);
    EXPECT_FALSE(rad);
    EXPECT_EQ(gruppe, 0);
    EXPECT_EQ(combo, 2);
    EXPECT_EQ(dos, QByteArray("Stra\xe1" "e"));   // display only
    EXPECT_EQ(lang, QStringLiteral("neu"));
}

TEST_F(EntryFormTest, OtherDirectionsAndVanishedControlsDoNothing)
{
    TestForm f;
    std::uint16_t w = 5;
    f.AddWord(101, w);
    f.word->setText("9");
    // Neither direction 0 nor direction 3 changes the variable or the field.
    f.TransferData(0);
    f.TransferData(3);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(f.word->text(), "9");
    // Qt removes a deleted child from its parent, so the form's own destruction does not delete
    // word a second time.
    delete f.word;   // the record is skipped silently
    f.TransferData(2);
    f.TransferData(1);
    EXPECT_EQ(w, 5);
}

// ---- registration check ----------------------------------------------------

using EntryFormDeathTest = EntryFormTest;

TEST_F(EntryFormDeathTest, WrongRegistrationEndsTheProgramWithTheTag)
{
    // The threadsafe style re-executes the test binary for each EXPECT_EXIT instead of forking a
    // process that already holds a QApplication.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Fall {
        std::function<void(TestForm &)> add;
        const char *meldung;
    };
    // Cases in order: an unknown tag, a word bound to the long-integer field, a string bound to
    // the word field, a radio group bound to the combo box, and a length of 30 for a field of 10.
    // The variables are static so that the bound references stay valid after each lambda returns.
    const Fall faelle[] = {
        {[](TestForm &f) { static std::uint16_t w; f.AddWord(999, w); }, "Feld fehlt! 999"},
        {[](TestForm &f) { static std::uint16_t w; f.AddWord(102, w); }, "Feld falsch! 102"},
        {[](TestForm &f) { static QByteArray s; f.AddString(101, s, 10); }, "Feld falsch! 101"},
        {[](TestForm &f) { static std::int16_t i; f.AddRadioGroup(123, i); }, "Feld falsch! 123"},
        {[](TestForm &f) { static QByteArray s; f.AddString(100, s, 30); }, "Feldlänge falsch! 100"},
    };
    for (const Fall &fall : faelle) {
        // The child installs a HeadlessUi before it builds the form; the expected text is matched
        // as a regular expression against the child's standard error, and the exit code must be 1.
        EXPECT_EXIT(
            {
                HeadlessUi headless;
                setUi(&headless);
                TestForm f;
                fall.add(f);
            },
            ::testing::ExitedWithCode(1), fall.meldung);
    }
}

// ---- keys, buttons and results ------------------------------------------------

struct Lauf {
    bool ergebnis;
    std::uint16_t wert;
    QStringList log;
};

// Runs a TestForm with the word field bound and `schritt` driving it.
Lauf lauf(bool mitEnde, std::function<void(TestForm *)> schritt)
{
    // Owned here and deleted at the end of lauf, after w and the log have been read.
    auto *f = new TestForm(nullptr, mitEnde);
    std::uint16_t w = 1;
    f->AddWord(101, w);
    Lauf l;
    // The step runs with 42 already typed into the focused word field, so every result shows
    // whether the value came back.
    whenModal([schritt, f](QWidget *) {
        f->word->setFocus();
        f->word->setText("42");
        schritt(f);
        // Whatever the step did not close, Cancel closes.
        if (f->isVisible())
            f->Cancel(nullptr);
    });
    std::int16_t status = 0;
    // lauf ignores status after the call.
    l.ergebnis = f->ExecuteNoFree(status);
    l.wert = w;
    l.log = f->log;
    delete f;
    return l;
}

TEST_F(EntryFormTest, ButtonTagsCloseWithTheirResultAndValuesComeBackAlways)
{
    struct Fall {
        int tag;
        bool ergebnis;
    };
    // Tags 1 and 10 end with true, tags 2 and 3 with false; in every case w becomes 42.
    for (const Fall fall : {Fall{1, true}, Fall{2, false}, Fall{3, false}, Fall{10, true}}) {
        SCOPED_TRACE(fall.tag);
        const Lauf l = lauf(true, [fall](TestForm *f) { qobject_cast<QPushButton *>(f->FindTag(fall.tag))->click(); });
        EXPECT_EQ(l.ergebnis, fall.ergebnis);
        // Also after Cancel the variable holds what the field showed.
        EXPECT_EQ(l.wert, 42);
    }
}

TEST_F(EntryFormTest, EscapeCancelsOrEndsWithATagTenButton)
{
    // Without a tag-10 button Escape cancels: the result is false, and the value is still 42.
    const Lauf ohne = lauf(false, [](TestForm *f) { sendKey(f, Qt::Key_Escape); });
    EXPECT_FALSE(ohne.ergebnis);
    EXPECT_EQ(ohne.wert, 42);

    int fokusTag = -1;
    const Lauf mit = lauf(true, [&fokusTag](TestForm *f) {
        sendKey(f, Qt::Key_Escape);
        fokusTag = tagOf(f->focusWidget());
    });
    EXPECT_TRUE(mit.ergebnis);
    EXPECT_EQ(mit.wert, 42);
    // Escape moved the focus to the Ende button first.
    EXPECT_EQ(fokusTag, 10);
}

TEST_F(EntryFormTest, FunctionAndPageKeysReachTheirOperations)
{
    const Lauf l = lauf(false, [](TestForm *f) {
        sendKey(f, Qt::Key_F2);
        sendKey(f, Qt::Key_F5);
        sendKey(f, Qt::Key_F10);
        sendKey(f, Qt::Key_PageUp);
        sendKey(f, Qt::Key_PageDown);
        // With a modifier the form does nothing.
        sendKey(f, Qt::Key_PageUp, Qt::ShiftModifier);
        sendKey(f, Qt::Key_F2, Qt::ControlModifier);
    });
    // F-keys focus their button first; Page Up is the PgDn pair (tag 21).
    EXPECT_EQ(l.log, QStringList({"F2Button:12", "F5Button:15", "F10Button:20", "PgDnButton:21", "PgUpButton:22"}));
    EXPECT_FALSE(l.ergebnis);
}

TEST_F(EntryFormTest, ButtonsOfFunctionAndPageTagsCallTheButtonOperations)
{
    const Lauf l = lauf(false, [](TestForm *f) {
        // Clicking the buttons directly gives the same log entries as their keys; tag 15 is not
        // clicked here.
        for (int tag : {12, 20, 21, 22})
            qobject_cast<QPushButton *>(f->FindTag(tag))->click();
    });
    EXPECT_EQ(l.log, QStringList({"F2Button:12", "F10Button:20", "PgDnButton:21", "PgUpButton:22"}));
}

TEST_F(EntryFormTest, F1ShowsTheDialogHelpAndReturnsToTheLastField)
{
    std::vector<std::uint16_t> themen;
    // Records each requested help topic instead of showing help; both globals are reset at the end
    // of the test.
    TEntryForm::hilfeAnzeigen = [&themen](std::uint16_t t) { themen.push_back(t); };
    DialogHelpId = 4711;
    int fokusTag = -1;
    lauf(false, [&fokusTag](TestForm *f) {
        f->lint->setFocus();   // tag 102 is the last entered data field
        QCoreApplication::processEvents();
        sendKey(f, Qt::Key_F1);
        fokusTag = tagOf(f->focusWidget());
    });
    EXPECT_EQ(themen, std::vector<std::uint16_t>{4711});
    EXPECT_EQ(fokusTag, 102);

    // Without an entered data field the focus stays on the help button.
    auto *f = new TestForm;
    int ohneFeld = -1;
    whenModal([&ohneFeld, f](QWidget *) {
        f->FindTag(1)->setProperty("dummy", 0);
        qobject_cast<QWidget *>(f->FindTag(2))->setFocus();
        QCoreApplication::processEvents();
        sendKey(f, Qt::Key_F1);
        ohneFeld = tagOf(f->focusWidget());
        f->Cancel(nullptr);
    });
    f->Execute();
    // Focus starts on button 2, and after F1 it must be on button 11.
    EXPECT_EQ(ohneFeld, 11);
    TEntryForm::hilfeAnzeigen = nullptr;
    DialogHelpId = 0;
}

TEST_F(EntryFormTest, EnterMovesToTheNextFieldCtrlEnterPressesTheDefaultButton)
{
    auto *f = new TestForm;
    qobject_cast<QPushButton *>(f->FindTag(1))->setDefault(true);
    std::uint16_t w = 0;
    f->AddWord(101, w);
    int nachEnter = -1;
    whenModal([&nachEnter, f](QWidget *) {
        f->word->setFocus();
        QCoreApplication::processEvents();
        f->word->setText("5");
        // Return moves from the word field (101) to the long-integer field (102). Ctrl+Return then
        // presses button 1, made the default above, so Execute returns true and w holds 5.
        sendKey(f, Qt::Key_Return);
        nachEnter = tagOf(f->focusWidget());
        f->word->setFocus();
        QCoreApplication::processEvents();
        sendKey(f, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(f->Execute());
    EXPECT_EQ(nachEnter, 102);
    EXPECT_EQ(w, 5);
}

TEST_F(EntryFormTest, OkWithARefusedValueStaysOpenOnTheField)
{
    auto *f = new TestForm;
    std::uint16_t w = 3;
    f->AddWord(101, w);
    bool offenNachOk = false;
    whenModal([&offenNachOk, f](QWidget *) {
        f->word->setText("70000");
        // 70000 is above the word range, so the first OK shows the range message and keeps the
        // form open with the old value restored.
        f->OK(nullptr);
        offenNachOk = f->isVisible();
        f->OK(nullptr);   // the value was restored: now it closes
    });
    EXPECT_TRUE(f->Execute());
    EXPECT_TRUE(offenNachOk);
    EXPECT_EQ(w, 3);
    ASSERT_FALSE(rec.events.isEmpty());
    EXPECT_TRUE(rec.events[0].contains("0 bis 65535"));
}

TEST_F(EntryFormTest, ExecuteRunsSetupBeforeAndDeSetupAfterTheTransfers)
{
    struct Form : TestForm {
        QStringList *spur;
        std::uint16_t *w;
        void SetupWindow() override { *spur << QStringLiteral("setup:%1").arg(word->text()); }
        void DeSetupWindow() override { *spur << QStringLiteral("desetup:%1").arg(*w); }
    };
    QStringList spur;
    std::uint16_t w = 8;
    auto *f = new Form;
    f->spur = &spur;
    f->w = &w;
    f->AddWord(101, w);
    whenModal([f](QWidget *) {
        f->word->setText("9");
        f->OK(nullptr);
    });
    EXPECT_TRUE(f->Execute());
    // SetupWindow sees an empty field, so it runs before the data goes in; DeSetupWindow sees 9 in
    // w, so it runs after the data came back.
    EXPECT_EQ(spur, QStringList({"setup:", "desetup:9"}));
}

TEST_F(EntryFormTest, HideProtectAndLabelTextActOnTheTaggedControl)
{
    TestForm f;
    f.HideControl(101, true);
    f.ProtectControl(102, true);
    f.SetLabelText(124, QStringLiteral("Aufschlag"));
    f.HideControl(999, true);   // no control: nothing
    EXPECT_TRUE(f.word->isHidden());
    EXPECT_FALSE(f.lint->isEnabled());
    EXPECT_EQ(f.dosLabel->text(), QStringLiteral("Aufschlag"));
    // ChangeFocus fails both for a disabled control and for a tag with no control.
    EXPECT_FALSE(f.ChangeFocus(102));   // disabled
    EXPECT_FALSE(f.ChangeFocus(999));
}

// ---- centring ----------------------------------------------------------------

TEST_F(EntryFormTest, ZentrierenCentresOverTheOwnerAndKeepsTheDialogOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget owner;
    owner.setGeometry(screen.left() + 100, screen.top() + 100, 400, 300);
    struct Fall {
        QSize groesse;
        QPoint erwartet;
    };
    const Fall faelle[] = {
        // Centred: 100 + (400 - 200) / 2, 100 + (300 - 100) / 2.
        {{200, 100}, {200, 200}},
        // Larger than the screen in both directions: left and top edge.
        {{screen.width() + 200, screen.height() + 100}, {0, 0}},
        // Wider only: left edge, centred height.
        {{screen.width() + 50, 100}, {0, 200}},
    };
    for (const Fall &fall : faelle) {
        TEntryForm f(&owner);
        // With no frame, pos() is the window's corner, so the arithmetic of the cases holds
        // exactly.
        f.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        f.resize(fall.groesse);
        f.Zentrieren();
        // Positions are relative to the primary screen; in case 3, y = 100 + (300 - 100) / 2 = 200
        // while x is clamped to 0.
        EXPECT_EQ(f.pos() - screen.topLeft(), fall.erwartet) << fall.groesse.width();
    }
}

} // namespace
