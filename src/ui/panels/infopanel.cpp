/*
 * Keeps the main window's information panel in step with the table's current row. A row click
 * fills each labelled field from the row's tag data, shows the file's name below the fields and
 * puts a shortened path in the window title. BindPanelsTheme creates one panel per window and
 * stores it as a form property, so TInfoPanel::Of can find it. It also chains the panel's handlers
 * after any row-click and picture-change handlers already set. The event filter re-elides the name
 * on resize, opens the detail view on a double click and hands the rest to detailEvent.
 */
#include "ui/panels/infopanel.h"

#include "controls/vkstrgrid.h"
#include "model/pictures/infotexts.h"
#include "model/taglist.h"
#include "ui/main/formmain.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolTip>

namespace {
// Name of the dynamic property on the form that holds the panel; Of reads it back.
const char* const kPanelProperty = "orvInfoPanel";
const QString kProgram = QStringLiteral("Orvandelle - ");

// The value of a key read as an integer (0 when missing or not a number).
qint64 numberOf(const TTagList* model, const QString& key)
{
    bool ok = false;
    const qint64 v = model->Values(key).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}
} // namespace

TInfoPanel::TInfoPanel(TFormMain& form) : QObject(&form), FForm(form)
{
    form.setProperty(kPanelProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // The file's name heads the panel; its hint is the full path.
    if (auto* grid = qobject_cast<QGridLayout*>(form.Panes.PanelInfo->layout())) {
        FLabelFileName = new QLabel(form.Panes.PanelInfo);
        FLabelFileName->setObjectName(QStringLiteral("LabelFile_Name"));
        FLabelFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long name ends in "…" at the column's edge (the hint holds the whole
        // path): the left column keeps the width the user gave it whichever
        // file is current.
        FLabelFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        FLabelFileName->installEventFilter(this);
        // Added as a new last row that spans both columns of the info grid.
        grid->addWidget(FLabelFileName, grid->rowCount(), 0, 1, 2);
    }
    form.Panes.PanelInfo->installEventFilter(this);
    buildDetailPanel();
}

TInfoPanel* TInfoPanel::Of(const TFormMain& form)
{
    // Returns null when no panel was created for the form, because the property is then empty.
    return dynamic_cast<TInfoPanel*>(form.property(kPanelProperty).value<QObject*>());
}

QString TInfoPanel::FittedCaption(const QString& path) const
{
    const QFontMetrics fm(QGuiApplication::font());
    auto* self = const_cast<TInfoPanel*>(this);
    // The prefix width is computed once and cached; 0 means not yet computed.
    if (self->FCaptionPrefixWidth == 0) {
        // The program's name with an allowance, and the title bar's buttons.
        const QStyle* style = FForm.style();
        const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &FForm);
        const int button = style->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, &FForm);
        self->FCaptionPrefixWidth = fm.horizontalAdvance(kProgram) * 103 / 100 + bar + 4 * button + 16;
    }
    // The path gets the window width minus the prefix, less the same 3 percent allowance. A
    // 1000-pixel window with a 300-pixel prefix leaves 700 * 100 / 103 = 679 pixels.
    const int limit = (FForm.width() - FCaptionPrefixWidth) * 100 / 103;
    return kProgram + ShortenPath(path, limit, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
}

void TInfoPanel::fillLabels(TTagList* model)
{
    for (auto it = FForm.Panes.InfoLabels.cbegin(); it != FForm.Panes.InfoLabels.cend(); ++it) {
        QString text;
        if (model) {
            // File size and frame count are shown with digit grouping. The frame count is cut to
            // 32 bits first.
            if (it.key() == QLatin1String("File_Size"))
                text = FormatGrouped(numberOf(model, it.key()));
            else if (it.key() == QLatin1String("FrameCount"))
                text = FormatGrouped(qint32(numberOf(model, it.key())));
            else
                text = model->Values(it.key());
        }
        it.value()->setText(text);
    }
    if (FLabelFileName) {
        // Only the part after the last slash is shown.
        FFileName = model ? model->FileName.section(QLatin1Char('/'), -1) : QString();
        FLabelFileName->setToolTip(model ? model->FileName : QString());
        showFileName();
    }
}

void TInfoPanel::showFileName()
{
    // Elided to the label's current width, so it has to run again whenever the label is resized
    // (see eventFilter).
    FLabelFileName->setText(FLabelFileName->fontMetrics().elidedText(FFileName, Qt::ElideRight, FLabelFileName->width()));
}

void TInfoPanel::StrGridMP3Click()
{
    TTagTable* table = TTagTable::Of(FForm);
    if (!table) return;
    TVkStrGrid& grid = table->Grid();
    TTreeNode* node = table->RowNode(grid.Row());
    TTagList* model = node ? node->Data() : nullptr;
    if (!model) {
        fillLabels(nullptr);   // caption, position and pictures keep what they had
        return;
    }
    if (QLabel* position = FForm.Panes.StatusPanels[0])
        position->setText(QStringLiteral("(%1, %2)").arg(grid.Col() - 1).arg(grid.Row()));
    // The position above is updated on every click. The title, labels and album action change only
    // when the file changes.
    if (node->Handle() == FShownFile) return;
    FShownFile = node->Handle();
    FForm.setWindowTitle(FittedCaption(model->FileName));
    fillLabels(model);
    if (QAction* album = FForm.Action(QStringLiteral("ActionSelectAlbum")); album &&
        FForm.Actions->IsBound(QStringLiteral("ActionSelectAlbum")))
        album->setEnabled(table->AlbumRowBound(grid.Row(), false, false) <
                          table->AlbumRowBound(grid.Row(), false, true));
}

bool TInfoPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FLabelFileName && e->type() == QEvent::Resize) {
        showFileName();
        return false;
    }
    if (watched == FForm.Panes.PanelInfo && e->type() == QEvent::MouseButtonDblClick) {
        if (FForm.Actions->IsBound(QStringLiteral("ActionShowDetail")))
            FForm.Action(QStringLiteral("ActionShowDetail"))->trigger();
        // The double click is consumed whether or not the action is bound.
        return true;
    }
    // detailEvent returns false for anything other than the detail memo, so the base filter sees
    // the rest.
    return detailEvent(watched, e) || QObject::eventFilter(watched, e);
}

void BindPanelsTheme(TFormMain& form)
{
    auto* panel = new TInfoPanel(form);
    if (TTagTable* table = TTagTable::Of(form))
        table->RowClicked = [panel, previous = table->RowClicked] {
            if (previous) previous();
            panel->StrGridMP3Click();
        };
    if (TArtworkPanel* artwork = TArtworkPanel::Of(form))
        artwork->PicturesChanged = [panel, previous = artwork->PicturesChanged] {
            if (previous) previous();
            panel->ThumbnailsFollowPictures();
        };
    // A drag of the handle rebuilds once at its end; a key or a click on the
    // groove ends its change at once.
    // While the handle moves, its hint shows the value at the handle.
    QObject::connect(form.Panes.JvxSliderThumbSize, &QSlider::valueChanged, panel, [&form, panel](int v) {
        QSlider* slider = form.Panes.JvxSliderThumbSize;
        slider->setToolTip(QString::asprintf("%i", v));
        // During a drag the hint is shown at the cursor at once, instead of waiting for the
        // pointer to rest.
        if (slider->isSliderDown()) QToolTip::showText(QCursor::pos(), slider->toolTip(), slider);
        else panel->JvxSliderThumbSizeChanged();
    });
    QObject::connect(form.Panes.JvxSliderThumbSize, &QSlider::sliderReleased, panel,
                     [panel] { panel->JvxSliderThumbSizeChanged(); });
    form.Actions->Bind(QStringLiteral("ActionShowDetail"), [panel](QObject* s) { panel->ActionShowDetailExecute(s); });
}
