#pragma once
// TMaskEdit: a one-line editor for digits in fixed places ("9999",
// "9999-99-99T99:99:99", "99:99:99.999"). Typing overwrites one digit slot
// and steps over literals; Backspace and Delete empty slots; the edit text
// always holds the literals and "_" in unfilled slots (model/editing/editmask.h).
#include <QLineEdit>

class TMaskEdit : public QLineEdit {
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    void SetMask(const QString& mask);
    QString Mask() const { return FMask; }
    // Shows `text` under the mask (digits in their slots).
    void SetEditText(const QString& text);
    QString EditText() const { return text(); }
    // Types one digit at the caret (full-width digits count as digits).
    bool TypeDigit(QChar c);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    QString FMask;
};
