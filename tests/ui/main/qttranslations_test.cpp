// Qt's own texts — standard buttons of message boxes and button boxes — read
// in Japanese like the rest of the program once its catalogue is installed.
#include "ui/main/qttranslations.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsReadInJapanese)
{
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_TRUE(InstallQtTranslations());   // a second call changes nothing
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << buttons.button(QDialogButtonBox::Yes)->text().toStdString();
    EXPECT_TRUE(buttons.button(QDialogButtonBox::No)->text().startsWith(QStringLiteral("いいえ")));
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
    QMessageBox box;
    QAbstractButton* close = box.addButton(QMessageBox::Close);
    EXPECT_TRUE(close->text().startsWith(QStringLiteral("閉じる"))) << close->text().toStdString();
}
