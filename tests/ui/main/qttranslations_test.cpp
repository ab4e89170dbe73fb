// Qt's own texts — standard buttons of message boxes and button boxes — read
// in Japanese like the rest of the program once its catalogue is installed.
#include "ui/main/qttranslations.h"
#include "controls/messagebox.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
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

// "All" is none of Qt's standard buttons; it reads in Japanese beside them.
TEST(QtTranslations, TheAllButtonOfAMessageReadsInJapaneseToo)
{
    ASSERT_TRUE(InstallQtTranslations());
    InstallMessageBoxHandler();
    QStringList texts;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !texts.isEmpty()) return;
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::AcceptRole) b->click();
    });
    poll.start();
    const int result = MessageDlg(QStringLiteral("?"), mtConfirmation, mbYes | mbAll | mbCancel);
    SetMessageHandler(nullptr);
    EXPECT_EQ(result, mrAll);
    EXPECT_TRUE(texts.contains(QStringLiteral("すべて(&A)"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("All")));
}
