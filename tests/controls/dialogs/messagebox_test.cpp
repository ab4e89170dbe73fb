/*
 * Tests the message dialogs while they are open by polling from a timer. Each dialog call blocks
 * in its own modal loop, and DialogWatcher's timer fires inside that loop. On each tick it finds
 * the active QMessageBox, records its title, text and geometry, and runs a one-off action such as
 * clicking a button. The fixture installs the message-box handler before each test and clears it
 * afterwards. SetFocusSafe and SelectFolderDialog are tested separately.
 */
#include "common/messagedialogs.h"
#include "controls/folderdialog.h"
#include "controls/messagebox.h"
#include "controls/messagedialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Watches the modal dialog while it is shown: its captions, its text and where it stands.
struct DialogWatcher {
    // Each distinct title in the order seen; a title equal to the previous one is not added again,
    // so a countdown shows each step once.
    QStringList captions;
    QString text;
    QRect geometry;
    QTimer timer;
    // Runs once, on the first tick that finds a message box, and is then cleared.
    std::function<void(QMessageBox*)> act;
    DialogWatcher()
    {
        // A 50 ms interval is much finer than the one-second countdown, so every title change is
        // caught.
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The cast yields null while no message box is the active modal widget, for example
            // before the dialog opens; those ticks do nothing.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (captions.isEmpty() || captions.last() != box->windowTitle()) captions << box->windowTitle();
            text = box->text();
            geometry = box->geometry();
            if (act) {
                // The action is moved out and cleared before it runs, so a click that processes
                // events and lets the timer fire again cannot run it twice.
                auto a = std::move(act);
                act = nullptr;
                a(box);
            }
        });
        // The timer starts on construction, so a watcher must exist before the blocking dialog
        // call.
        timer.start();
    }
};

class MessageBoxHandler : public ::testing::Test {
protected:
    void SetUp() override { InstallMessageBoxHandler(); }
    // Resets the handler to null so the next test does not inherit it.
    void TearDown() override { SetMessageHandler(nullptr); }
};

TEST_F(MessageBoxHandler, SelfClosingDialogReturnsItsDefaultResult)
{
    DialogWatcher w;
    // English wording is needed for the expected text "1 seconds"; the default locale is reset at
    // the end of the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A Yes/No question centred with a time-out: OK is its default, shown or not.
    const int rc = MessageDlgCentered(QStringLiteral("Save?"), mtConfirmation, mbYesNo, nullptr, 1);
    EXPECT_EQ(rc, mrOk);
    EXPECT_EQ(w.text, QStringLiteral("Save?\n\nThis dialog closes after 1 seconds."));
    // At least two titles are needed: the countdown moves from 1 second remaining to 0.
    ASSERT_GE(w.captions.size(), 2);
    EXPECT_TRUE(w.captions.contains(QStringLiteral("Orvandelle (remain 1 sec)")))
        << w.captions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.captions.last().endsWith(QStringLiteral(" (remain 0 sec)")));
    QLocale::setDefault(QLocale::system());
}

TEST_F(MessageBoxHandler, AnswerBeforeTheTimeOutWins)
{
    DialogWatcher w;
    // Clicks No on the first tick, long before the 10-second time-out.
    w.act = [](QMessageBox* box) { box->button(QMessageBox::No)->click(); };
    EXPECT_EQ(MessageDlgAtCursor(QStringLiteral("Go?"), mtConfirmation, mbYesNo, mbYes, 10), mrNo);
}

TEST_F(MessageBoxHandler, WithoutTimeOutTheCaptionStaysAndUserAnswers)
{
    DialogWatcher w;
    w.act = [](QMessageBox* box) { box->button(QMessageBox::Retry)->click(); };
    // A time-out of 0 adds no countdown to the text or the title.
    EXPECT_EQ(MessageDlgTimeout(QStringLiteral("Again?"), mtWarning, mbRetry | mbCancel, mbCancel, nullptr, 0, false),
              mrRetry);
    EXPECT_EQ(w.text, QStringLiteral("Again?"));
    EXPECT_EQ(w.captions, QStringList{QStringLiteral("Orvandelle")});   // the program's name
}

// Messages carry file names, tag values and text from the network: they are
// shown as they are, never read as markup (a name with "<" stays whole).
TEST_F(MessageBoxHandler, TheTextIsShownAsItIsNeverAsMarkup)
{
    const QString text = QStringLiteral("<b>Live</b> & <i>Loud</i>.mp3\n<img src=\"/etc/x.png\">");
    DialogWatcher w;
    bool drawnAsText = false;
    // The text is captured by value, so the lambda keeps its own copy.
    w.act = [&drawnAsText, text](QMessageBox* box) {
        // What the box draws is what a label showing the text as plain text draws.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // Renders the box's label, then renders it again as plain text. Equal images mean the
            // box already drew the text without reading any markup.
            const QImage drawn = label->grab().toImage();
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
            drawnAsText = label->grab().toImage() == drawn;
        }
        // Closing the box lets MessageDlgTimeout return.
        box->button(QMessageBox::Ok)->click();
    };
    MessageDlgTimeout(text, mtError, mbOK, mbOK, nullptr, 0, false);
    EXPECT_TRUE(drawnAsText);
}

TEST_F(MessageBoxHandler, CentredOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(200, 150, 600, 400);
    owner.show();
    DialogWatcher w;
    w.act = [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); };
    MessageDlgCentered(QStringLiteral("Centred"), mtInformation, mbOK, &owner, 0);
    ASSERT_TRUE(w.geometry.isValid());
    // Compares against the owner's frame, borders included; the tolerance of 2 pixels allows for
    // rounding when halving odd sizes.
    EXPECT_NEAR(w.geometry.center().x(), owner.frameGeometry().center().x(), 2);
    EXPECT_NEAR(w.geometry.center().y(), owner.frameGeometry().center().y(), 2);
}

TEST(SetFocusSafe, OnlyControlsThatCanTakeTheFocus)
{
    // A null control cannot take the focus.
    EXPECT_FALSE(SetFocusSafe(nullptr));
    QLineEdit alone;
    EXPECT_FALSE(SetFocusSafe(&alone));   // on no window
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit;
    auto* panel = new QWidget;
    auto* inner = new QLineEdit(panel);
    layout->addWidget(edit);
    layout->addWidget(panel);
    form.show();
    // The form must be the active window before any of its controls can take the focus.
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(SetFocusSafe(edit));
    panel->setEnabled(false);
    EXPECT_FALSE(SetFocusSafe(inner));   // inside a disabled parent
    panel->setEnabled(true);
    panel->hide();
    EXPECT_FALSE(SetFocusSafe(inner));   // inside a hidden parent
    edit->setEnabled(false);
    // A disabled control refuses the focus even on a visible, active form.
    EXPECT_FALSE(SetFocusSafe(edit));
}

} // namespace

namespace {

TEST(SelectFolderDialog, ChosenFolderReplacesTheText)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    // Accepts the folder dialog once it is modal. SelectFolderDialog blocks until then, and the
    // 100 ms delay gives the dialog time to appear.
    QTimer::singleShot(100, [] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) static_cast<QDialog*>(d)->accept();
    });
    EXPECT_TRUE(SelectFolderDialog(folder, QStringLiteral("Folder")));
    // Accepting the folder the dialog opened on leaves the path unchanged.
    EXPECT_EQ(folder, dir.path());

    QString missing = dir.filePath(QStringLiteral("missing"));
    QTimer::singleShot(100, [] {
        // Rejecting the dialog makes SelectFolderDialog return false.
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    EXPECT_FALSE(SelectFolderDialog(missing, QStringLiteral("Folder")));
    EXPECT_TRUE(missing.isEmpty());   // a folder that does not exist is not kept
}

} // namespace
