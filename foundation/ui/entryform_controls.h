#pragma once
// Controls of the entry forms. Every control carries its tag as the dynamic
// property "tag"; the form finds controls by it. The button, check box,
// radio button, combo box and memo report entering and leaving to the form
// (the form watches their focus); buttons act by tag when clicked.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

class QButtonGroup;
class QVBoxLayout;

namespace foundation {

// The tag of a control (0 when it has none) and setting it.
int tagOf(const QObject *o);
void setTag(QObject *o, int tag);

class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(const QString &text, int tag, QWidget *parent = nullptr);
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TCheckBox(const QString &text, int tag, QWidget *parent = nullptr);
};

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    TRadioButton(const QString &text, int tag, QWidget *parent = nullptr);
};

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(int tag, QWidget *parent = nullptr);
};

class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(int tag, QWidget *parent = nullptr);
};

// A group of radio buttons with an item index (-1 = none chosen).
class TRadiogroup : public QGroupBox {
    Q_OBJECT
public:
    TRadiogroup(const QString &caption, const QStringList &items, int tag, QWidget *parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;

private:
    QButtonGroup *group_;
    QVBoxLayout *layout_;
};

// The text of a control that shows one (label, field, button, memo, group,
// editable combo box); empty when it has none.
QString controlText(const QObject *o);
void setControlText(QObject *o, const QString &text);

} // namespace foundation
