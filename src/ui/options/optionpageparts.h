#pragma once
// Small builders shared by the options dialog's pages.
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QWidget;

// A memo of lines. Tab moves on to the next control, as in the rest of the
// dialog, unless the memo's text itself holds TABs (`takesTabs`).
QPlainTextEdit* Memo(QWidget* parent, const QString& name, bool takesTabs = false);
QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption);
// A drop-down list of fixed items.
QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items);
// A wrapped explanatory text.
QLabel* Note(QWidget* parent, const QString& text);
// The widget moved right by one indentation step (a control that depends on the one above).
QWidget* Indented(QWidget* w);
