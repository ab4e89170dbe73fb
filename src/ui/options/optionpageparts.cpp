/*
 * Factory helpers for the options pages. Each creates a control owned by the given parent, sets
 * its object name and applies one piece of shared setup; Indented instead wraps an existing widget
 * in a holder that shifts it right.
 */
#include "ui/options/optionpageparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

QPlainTextEdit* Memo(QWidget* parent, const QString& name, bool takesTabs)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setTabChangesFocus(!takesTabs);
    return memo;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

QLabel* Note(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QWidget* Indented(QWidget* w)
{
    auto* holder = new QWidget(w->parentWidget());
    auto* layout = new QHBoxLayout(holder);
    // The margin is one and a half line heights of w's font, so a height of 14 gives 21 px. Adding
    // w to the holder's layout reparents w into the holder, so callers must add the returned
    // holder, not w.
    layout->setContentsMargins(w->fontMetrics().height() * 3 / 2, 0, 0, 0);
    layout->addWidget(w);
    return holder;
}
