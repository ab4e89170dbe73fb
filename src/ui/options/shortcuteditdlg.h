#pragma once
// TShortCutEditDlg: gives any command of the main window another shortcut.
// Categories on the left, the category's commands with their keys on the
// right, and under them the key of the chosen command, typed or chosen from
// the keys no command uses. A change acts on the command at once; OK stores
// every code in the settings file, Cancel (and Esc) reads the stored codes
// back, the close box keeps the changes (stored at the end of the run), and
// "初期状態に戻す" brings back the built-in keys.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMemIniFile;

class TShortCutEditDlg : public QDialog {
    Q_OBJECT
public:
    // `actions`: every command in the action table's order. `centreOn`: the
    // window the reset question is centred over.
    TShortCutEditDlg(const QList<QAction*>& actions, std::function<TMemIniFile&()> settings,
                     QWidget* parent = nullptr);

    QListWidget* ListBoxCategory = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* JvFooterBtnHelp = nullptr;
    QPushButton* JvFooterBtnAll = nullptr;        // OK
    QPushButton* JvFooterBtnCancel = nullptr;
    QPushButton* JvFooterBtnSelected = nullptr;   // 初期状態に戻す

    void RefreshFreeKeys();
    void ListBoxCategoryClick();
    // Commits the key in the combo box to the selected command.
    void ComboBox1Exit();
    void ButtonOkClick();
    void ButtonCancelClick();
    void ButtonIniClick();
    // The actions of a category item.
    QList<QAction*> CategoryActions(int item) const { return FCategories.value(item); }
    // Opens the help page of the dialog (context 1800).
    std::function<void(int helpContext)> ShowHelp;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QList<QAction*> FActions;
    std::function<TMemIniFile&()> FSettings;
    QList<QList<QAction*>> FCategories;   // one list per item of ListBoxCategory
    QStringList AllKeyTexts;
    bool FClosingByBox = false;

    void buildCategories();
    // The width a row of the list needs to show the command's icon and name whole.
    int nameWidth(const QAction* action) const;
    void ListView1Change(QTreeWidgetItem* item);
    void readShortCuts(const QString& section);
};
