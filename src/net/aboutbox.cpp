/*
 * Builds and shows the program's fixed-size about dialog. Labels are placed at fixed pixel
 * positions on a raised panel and filled from the version info strings. The version, product name
 * and description labels are recoloured for the window's brightness, again on every palette
 * change. ShowAboutBox owns the dialog for one modal run and can append a regex library line to
 * the comments text.
 */
#include "net/aboutbox.h"
#include "common/programinfo.h"

#include <QApplication>
#include <QIcon>
#include <memory>

namespace {

// With autoSize the label's minimum size is its starting geometry, and FormCreate's put later
// treats a nonzero minimum width as the mark that the label should fit itself to its text.
QLabel* label(QWidget* parent, const QRect& geometry, bool autoSize)
{
    auto* l = new QLabel(parent);
    l->setGeometry(geometry);
    if (autoSize) l->setMinimumSize(geometry.size());
    return l;
}

void ownFont(QLabel* l, int pixelHeight, bool bold)
{
    QFont f(QStringLiteral("メイリオ"));
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    l->setFont(f);
}

// The product's labels are navy; on a dark window navy cannot be read, so
// they take a light blue there.
QColor labelColour(const QPalette& window)
{
    // Lightness below 128 counts as dark: a window of lightness 40 gives the light blue, one of
    // 200 gives dark blue.
    return window.color(QPalette::Window).lightness() < 128 ? QColor(0x9C, 0xC8, 0xFF) : QColor(Qt::darkBlue);
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setFixedSize(364, 233);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // This title is replaced in FormCreate, which chooses it by IsJapaneseUI.
    setWindowTitle(QStringLiteral("バージョン情報"));

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 348, 189);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ProgramIcon = label(Panel1, QRect(10, 10, 48, 48), false);
    Version = label(Panel1, QRect(64, 42, 209, 17), false);
    Version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ownFont(Version, 11, false);
    Copyright = label(Panel1, QRect(11, 64, 47, 13), true);
    Comments = label(Panel1, QRect(11, 92, 329, 78), false);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Company = label(Panel1, QRect(11, 77, 45, 13), true);
    LabelProductName = label(Panel1, QRect(64, 23, 148, 23), true);
    ownFont(LabelProductName, 15, true);
    LabelDescription = label(Panel1, QRect(64, 8, 89, 17), true);
    ownFont(LabelDescription, 11, false);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(145, 203, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Must run after the labels exist, since colourLabels reads Version, LabelProductName and
    // LabelDescription.
    colourLabels();
    FormCreate();
}

void TAboutBox::colourLabels()
{
    const QColor colour = labelColour(palette());
    for (QLabel* l : {Version, LabelProductName, LabelDescription}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
}

void TAboutBox::changeEvent(QEvent* e)
{
    // A theme switch while the box is open re-picks the label colour before the base class handles
    // the event.
    if (e->type() == QEvent::PaletteChange) colourLabels();
    QDialog::changeEvent(e);
}

void TAboutBox::FormCreate()
{
    setWindowTitle(IsJapaneseUI() ? QStringLiteral("バージョン情報") : QStringLiteral("About"));
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    auto put = [](QLabel* l, const QString& text) {
        l->setText(text);
        if (l->minimumWidth() > 0) l->adjustSize();   // labels that size themselves to their text
    };
    put(LabelProductName, GetVersionInfoString(QStringLiteral("ProductName"), QString()));
    put(LabelDescription, GetVersionInfoString(QStringLiteral("FileDescription"), QString()));
    // Version and Comments keep their fixed geometry (Version stays centred in its 209 pixels), so
    // they are set directly rather than through put.
    Version->setText(QStringLiteral("Version ") + GetVersionInfoString(QStringLiteral("FileVersion"), QString()));
    put(Company, GetVersionInfoString(QStringLiteral("CompanyName"), QString()));
    put(Copyright, GetVersionInfoString(QStringLiteral("LegalCopyright"), QString()));
    Comments->setText(GetVersionInfoString(QStringLiteral("Comments"), QString()));
}

QString RegexEngineVersionText()
{
    // A no-break space keeps "Qt" and its version on one line of the box.
    return QStringLiteral("QRegularExpression (PCRE2), Qt") + QChar(QChar::Nbsp) + QString::fromLatin1(qVersion());
}

void ShowAboutBox(QWidget* owner, const QString& regexLibraryVersion)
{
    // The dialog is deleted when exec returns and the function ends.
    auto box = std::make_unique<TAboutBox>(owner);
    // An empty version leaves the comments as they are; otherwise the line follows after a blank
    // line.
    if (!regexLibraryVersion.isEmpty())
        box->Comments->setText(box->Comments->text() + QStringLiteral("\n\n正規表現ライブラリ ") + regexLibraryVersion);
    box->exec();
}
