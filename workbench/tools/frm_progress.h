#pragma once

#include "forms/window_drawing.h"
#include "widgets/progress_bar.h"

#include <QWidget>

namespace kestrava {

// The one progress window of the run: the overall bar ProgressBar1 above the
// per-image bar ProgressBar2. A batch runs inside one click handler, without a
// window loop: the window draws itself, at most once per display frame, and
// at once where the user must see the latest state (forms/window_drawing.h):
// when shown, at the end of every file (the overall position) and before it
// hides. A caption goes to the window's frame as it is set.
class frmProgress : public QWidget {
    Q_OBJECT
public:
    frmProgress();

    ProgressBar* ProgressBar1 = nullptr;
    ProgressBar* ProgressBar2 = nullptr;

    // Shown modeless, without an owner, and drawn completely before returning.
    void ShowForBatch();
    void SetCaption(const QString& caption);
    // ProgressBar1: minimum 0, maximum `count`.
    void SetOverallRange(int count);
    // ProgressBar1: position `count`; a file is done, and everything the
    // window shows is on the screen before this returns.
    void SetOverallPosition(int count);
    // Hidden, still loaded, caption and bars as they stand; their latest
    // state is drawn first.
    void HideAfterBatch();

    FramePacer* Pacer() const { return pacer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FramePacer* pacer_ = nullptr;
};

} // namespace kestrava
