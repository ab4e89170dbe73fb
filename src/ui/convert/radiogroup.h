#pragma once
// A captioned group of radio buttons chosen by item index, as the conversion
// dialogs use them: ItemIndex is the checked item (-1 for none), Clicked runs
// when the user picks an item.
#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr, int columns = 1);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return int(FButtons.size()); }
    QRadioButton* Button(int index) const { return FButtons.value(index); }
    QString ItemText(int index) const;
    std::function<void()> Clicked;

private:
    QButtonGroup* FGroup;
    QList<QRadioButton*> FButtons;
};
