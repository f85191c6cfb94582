#pragma once

#include "forms/window_drawing.h"
#include "widgets/progress_bar.h"

#include <QWidget>

namespace kestrava {

// The one progress window of the run: the overall bar ProgressBar1 above the
// per-image bar ProgressBar2. A batch runs inside one click handler, without a
// window loop: the window draws itself, bars and caption alike, at most once
// per display frame, and at once where the user must see the latest state
// (forms/window_drawing.h): when shown, before a box opens and before it hides.
class frmProgress : public QWidget, private PacedChanges {
    Q_OBJECT
public:
    frmProgress();

    ProgressBar* ProgressBar1 = nullptr;
    ProgressBar* ProgressBar2 = nullptr;

    // Shown modeless, without an owner, and drawn completely before returning.
    void ShowForBatch();
    void SetCaption(const QString& caption);
    // The caption as last set; the frame shows it, as it is, once the window
    // is drawn (windowTitle() holds it as Qt takes it: CaptionText).
    const QString& Caption() const { return caption_; }
    // ProgressBar1: minimum 0, maximum `count`.
    void SetOverallRange(int count);
    // ProgressBar1: position `count`.
    void SetOverallPosition(int count);
    // Hidden, still loaded, caption and bars as they stand; their latest
    // state is drawn first.
    void HideAfterBatch();

    FramePacer* Pacer() const { return pacer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MarkChanges() override;

    FramePacer* pacer_ = nullptr;
    QString caption_; // the latest caption, on the frame once the window is drawn
};

} // namespace kestrava
