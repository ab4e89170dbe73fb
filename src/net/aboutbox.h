#pragma once
// The About box: the program's icon and the strings of its version block.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* owner);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;
    QLabel* Company;
    QLabel* LabelProductName;
    QLabel* LabelDescription;

    // Fills the caption, the icon and the labels (run by the constructor).
    void FormCreate();

protected:
    void changeEvent(QEvent* e) override;

private:
    // The product, description and version labels in a colour the window's
    // palette lets one read.
    void colourLabels();
};

// The regular-expression engine's version line shown in the box.
QString RegexEngineVersionText();
// The About command: a new box owned by `owner`, the engine line appended to its
// comments ("\n\n正規表現ライブラリ " + the line) when one is given, shown
// modally and freed when it closes.
void ShowAboutBox(QWidget* owner, const QString& regexLibraryVersion = RegexEngineVersionText());
