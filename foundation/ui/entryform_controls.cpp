/*
 * Implements the tagged controls: each constructor stores its tag through setTag as the dynamic
 * property "tag", and tagOf reads it back, so a form can look controls up by number. TRadiogroup
 * builds one radio button per item inside an exclusive button group whose button ids are the item
 * indexes. controlText and setControlText test the widget types in a fixed order and use the first
 * that matches. The plain QWidget case comes last, because every control also matches it.
 */
#include "foundation/ui/entryform_controls.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>

namespace foundation {

int tagOf(const QObject *o)
{
    // A null object and one without the property both give 0, since an invalid QVariant converts
    // to 0.
    return o ? o->property("tag").toInt() : 0;
}

void setTag(QObject *o, int tag) { o->setProperty("tag", tag); }

TButton::TButton(const QString &text, int tag, QWidget *parent) : QPushButton(text, parent) { setTag(this, tag); }

TCheckBox::TCheckBox(const QString &text, int tag, QWidget *parent) : QCheckBox(text, parent) { setTag(this, tag); }

TRadioButton::TRadioButton(const QString &text, int tag, QWidget *parent) : QRadioButton(text, parent)
{
    setTag(this, tag);
}

TComboBox::TComboBox(int tag, QWidget *parent) : QComboBox(parent) { setTag(this, tag); }

TMemo::TMemo(int tag, QWidget *parent) : QPlainTextEdit(parent) { setTag(this, tag); }

TRadiogroup::TRadiogroup(const QString &caption, const QStringList &items, int tag, QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), layout_(new QVBoxLayout(this))
{
    setTag(this, tag);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // The button's id is its item index i, so itemIndex and setItemIndex work with positions
        // in items; e.g. the third item has id 2.
        group_->addButton(b, i);
        layout_->addWidget(b);
    }
}

// checkedId gives -1 when no button is checked, which is the none-chosen state.
int TRadiogroup::itemIndex() const { return group_->checkedId(); }

int TRadiogroup::count() const { return int(group_->buttons().size()); }

void TRadiogroup::setItemIndex(int index)
{
    // An index with no button, such as -1 or one not below count, falls through to clearing every
    // button.
    if (QAbstractButton *b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item: clear the choice (exclusive groups refuse to uncheck otherwise).
    group_->setExclusive(false);
    for (QAbstractButton *b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

QString controlText(const QObject *o)
{
    if (auto *l = qobject_cast<const QLabel *>(o))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(o))
        return e->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(o))
        return b->text();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(o))
        return m->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(o))
        return t->toPlainText();
    if (auto *g = qobject_cast<const QGroupBox *>(o))
        return g->title();
    if (auto *c = qobject_cast<const QComboBox *>(o))
        return c->currentText();
    // Any other widget reports its window title; an object that is not a widget gives an empty
    // string.
    if (auto *w = qobject_cast<const QWidget *>(o))
        return w->windowTitle();
    return {};
}

void setControlText(QObject *o, const QString &text)
{
    // For a combo box, setEditText only changes an editable one; a non-editable combo box keeps
    // its text.
    if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(o))
        m->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(o))
        t->setPlainText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
    else if (auto *c = qobject_cast<QComboBox *>(o))
        c->setEditText(text);
    else if (auto *w = qobject_cast<QWidget *>(o))
        w->setWindowTitle(text);
}

} // namespace foundation
