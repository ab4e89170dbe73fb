// The ID3 conversion options dialog: which items go with the version chosen,
// what the choices read as, and its default button.
#include "ui/convert/id3convertdlg.h"
#include "ui/convert/radiogroup.h"
#include "ui/edit/editenv.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// One character per item, in item order: '1' enabled, '0' disabled; "111001" means items 3 and 4
// are off.
QString enabledItems(const TRadioGroup& g)
{
    QString s;
    for (int i = 0; i < g.Count(); ++i) s += g.Button(i)->isEnabled() ? QChar('1') : QChar('0');
    return s;
}

// It clicks the button rather than setting the index, so the dialog reacts as it does to a user's
// click.
void choose(TRadioGroup& g, int item)
{
    g.Button(item)->click();
}

} // namespace

TEST(ID3ConvertDlg, ItemsFollowTheVersionAndNoDisabledChoiceStays)
{
    EditEnv e;
    TID3ConvertDlg& d = *TID3ConvertDlg::Of(*e.form);
    // At the default version, index 0, items 3 and 4 of the encoding group are disabled.
    EXPECT_EQ(enabledItems(*d.RadioGroupEncode), "111001");
    EXPECT_EQ(d.RadioGroupVersion2->ItemIndex(), 0);

    // Choosing v2.4 enables all six encoding items.
    choose(*d.RadioGroupVersion2, TID3ConvertDlg::Version24);
    EXPECT_EQ(enabledItems(*d.RadioGroupEncode), "111111");
    choose(*d.RadioGroupEncode, TID3ConvertDlg::EncodeUtf8);
    EXPECT_EQ(d.EncodingText(), "UTF-8");
    EXPECT_EQ(d.VersionText(), "v2.4");
    // UTF-8 cannot be written into an ID3v2.3 tag: the choice goes back to "keep".
    choose(*d.RadioGroupVersion2, TID3ConvertDlg::Version23);
    EXPECT_EQ(enabledItems(*d.RadioGroupEncode), "111001");
    EXPECT_EQ(d.RadioGroupEncode->ItemIndex(), TID3ConvertDlg::EncodeKeep);
    // EncodingText is empty for the keep choice, as VersionText is once the tag is removed below.
    EXPECT_EQ(d.EncodingText(), "");

    choose(*d.RadioGroupEncode, TID3ConvertDlg::EncodeAuto);
    choose(*d.RadioGroupUnsync, TID3ConvertDlg::UnsyncSet);
    choose(*d.RadioGroupV1tag, TID3ConvertDlg::V1Add);
    EXPECT_EQ(d.EncodingText(), QString::fromUtf8("自動"));
    // Removing the v2 tag disables the encoding and unsync groups and the middle ID3v1 item, and
    // resets all three groups to item 0.
    choose(*d.RadioGroupVersion2, TID3ConvertDlg::VersionRemove);
    EXPECT_FALSE(d.RadioGroupEncode->isEnabled());
    EXPECT_FALSE(d.RadioGroupUnsync->isEnabled());
    EXPECT_EQ(enabledItems(*d.RadioGroupV1tag), "101");
    EXPECT_EQ(d.RadioGroupEncode->ItemIndex(), 0);
    EXPECT_EQ(d.RadioGroupUnsync->ItemIndex(), 0);
    EXPECT_EQ(d.RadioGroupV1tag->ItemIndex(), 0);
    EXPECT_EQ(d.VersionText(), "");
    // Going back to v2.3 enables the groups and all three ID3v1 items again.
    choose(*d.RadioGroupVersion2, TID3ConvertDlg::Version23);
    EXPECT_TRUE(d.RadioGroupEncode->isEnabled());
    EXPECT_EQ(enabledItems(*d.RadioGroupV1tag), "111");
}

TEST(ID3ConvertDlg, TabGoesDownTheLeftColumnThenRight)
{
    EditEnv e;
    TID3ConvertDlg& d = *TID3ConvertDlg::Of(*e.form);
    d.show();
    // The dialog is made the active window so the Tab key clicks below move focus inside it.
    QApplication::setActiveWindow(&d);
    d.RadioGroupVersion2->Button(0)->setFocus();
    QApplication::processEvents();
    // The group of each radio button Tab reaches.
    QList<QWidget*> visited;
    // After each Tab the parent of the focused radio button is recorded; three presses give the
    // order of the groups after the version group.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->parentWidget();
    }
    EXPECT_EQ(visited, (QList<QWidget*>{d.RadioGroupUnsync, d.RadioGroupEncode, d.RadioGroupV1tag}));
    d.reject();
}

TEST(ID3ConvertDlg, DefaultButtonByTheSelectionAndResults)
{
    EditEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2"});
    TID3ConvertDlg& d = *TID3ConvertDlg::Of(*e.form);
    // The zero-delay timer fires inside the event loop of exec, so inside runs while the dialog is
    // open and run returns the code it closed with.
    auto run = [&](const std::function<void()>& inside) {
        QTimer::singleShot(0, inside);
        return d.exec();
    };
    // With a selection of one cell, All is the default button and holds the focus.
    e.Select(2, 1, 2, 1);
    EXPECT_EQ(run([&] {
                  EXPECT_TRUE(d.JvFooterBtnAll->isDefault());
                  EXPECT_EQ(d.focusWidget(), d.JvFooterBtnAll);
                  d.JvFooterBtnAll->click();
              }),
              TID3ConvertDlg::ResultAll);
    // With a selection over three rows, Selected becomes the default in place of All.
    e.Select(2, 1, 2, 3);
    EXPECT_EQ(run([&] {
                  EXPECT_TRUE(d.JvFooterBtnSelected->isDefault());
                  EXPECT_FALSE(d.JvFooterBtnAll->isDefault());
                  d.JvFooterBtnSelected->click();
              }),
              TID3ConvertDlg::ResultSelected);
    EXPECT_EQ(run([&] { d.reject(); }), TID3ConvertDlg::ResultCancel);   // Esc and the close box
}
