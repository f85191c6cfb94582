#include "tools/frm_progress.h"

#include "forms/caption.h"
#include "forms/centring.h"
#include "forms/twips.h"
#include "forms/window_drawing.h"
#include "widgets/form_table.h"

#include <QCloseEvent>

namespace kestrava {
namespace {

constexpr double ClientWidth = 8010;
constexpr double ClientHeight = 870;

const Control Design[] = {
    {"ProgressBar1", Kind::Other, {105, 105, 7785, 225}},
    {"ProgressBar2", Kind::Other, {105, 525, 7785, 225}},
};

} // namespace

frmProgress::frmProgress() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("frmProgress"));
    caption_ = QStringLiteral("Progress");
    setWindowTitle(caption_);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(TwipsToPixels(ClientWidth, ClientHeight));
    move(TwipsToPixelsX(CentredPosition(ScreenWidthTwips(), ClientWidth)),
         TwipsToPixelsY(CentredPosition(ScreenHeightTwips(), ClientHeight)));

    const Controls controls =
        BuildControls(this, Design, [](const Control&, QWidget* parent) { return new ProgressBar(parent); });
    ProgressBar1 = controls.get<ProgressBar>("ProgressBar1");
    ProgressBar2 = controls.get<ProgressBar>("ProgressBar2");
    pacer_ = new FramePacer(this);
}

void frmProgress::ShowForBatch()
{
    MarkChanges();
    show();
    raise();
    DrawNow(this);
}

// Paced like the bars: under X every caption is a request to the display
// server, and a batch of small files sets thousands of them a second.
void frmProgress::SetCaption(const QString& caption)
{
    caption_ = caption;
    if (isVisible())
        DrawChange(this, this);
    else
        MarkChanges();
}

void frmProgress::MarkChanges()
{
    // A file's name shows as it is, "[*]" in it included.
    if (const QString title = CaptionText(caption_); windowTitle() != title)
        setWindowTitle(title);
}

void frmProgress::SetOverallRange(int count)
{
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(static_cast<float>(count));
}

void frmProgress::SetOverallPosition(int count)
{
    ProgressBar1->SetValue(static_cast<float>(count));
}

void frmProgress::HideAfterBatch()
{
    pacer_->DrawWaiting();
    MarkChanges(); // also when the close box had hidden it and nothing was drawn
    hide();
}

// The close box only hides the window: it is the run's one progress window,
// and a batch that is waiting on a question goes on using it.
void frmProgress::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

} // namespace kestrava
