/*
 * Builds the preview window from a one-control design measured in twips and resizes it around
 * whatever picture it is handed. ShowPicture records the picture's size, lets ApplySizingRule fit
 * Image1, the window and any MDI frame around it to that size times the zoom, and only then sets
 * the pixmap. Every close goes through closeEvent to Form_Unload, which emits Closed so the owner
 * can react, and the close is never refused.
 */
#include "tools/frm_image_preview.h"

#include "forms/twips.h"
#include "tools/child_frame.h"
#include "tools/member_rules.h"
#include "widgets/form_table.h"
#include "widgets/image_box.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPixmap>

namespace kestrava {
namespace {

// The window's starting inside, converted to pixels and fixed in the constructor; the first
// picture replaces it.
constexpr double InsideWidth = 4680;  // twips
constexpr double InsideHeight = 3195; // twips

const Control Design[] = {
    {"Image1", Kind::Image, {0, 0, 4335, 2895}},
};

} // namespace

frmImagePreview::frmImagePreview()
{
    setObjectName(QStringLiteral("frmImagePreview"));
    setWindowTitle(QStringLiteral("Image Preview"));
    setFixedSize(TwipsToPixels(InsideWidth, InsideHeight));
    Image1 = BuildControls(this, Design).get<ImageBox>("Image1");
    new ChildFrameKeeper(this, ChildFrame::ToolWindow);
}

QSize frmImagePreview::sizeHint() const
{
    return size();
}

void frmImagePreview::ApplySizingRule(int zoom)
{
    const QSize inside = ZoomedPictureSize(PictureSize, zoom);
    Image1->setGeometry(QRect(QPoint(0, 0), inside));
    setFixedSize(inside);
    // Set outright: the frame would otherwise keep the width its whole title needs.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->setFixedSize(PreviewOuterSize(inside, frame->contentsMargins()));
}

void frmImagePreview::ShowPicture(const QImage& picture, BitmapSize size, int zoom)
{
    PictureSize = size;
    ApplySizingRule(zoom);
    Image1->move(0, 0);
    // An empty size stands for no picture, so the box gets a null pixmap instead of the image.
    Image1->SetPicture(size == BitmapSize{} ? QPixmap() : QPixmap::fromImage(picture));
}

void frmImagePreview::Form_Unload(int& Cancel)
{
    Q_UNUSED(Cancel);
    emit Closed();
}

void frmImagePreview::closeEvent(QCloseEvent* event)
{
    int Cancel = 0;
    Form_Unload(Cancel);
    event->accept();
}

} // namespace kestrava
