#pragma once

#include "widgets/progress_bar.h"

#include <QWidget>

namespace kestrava {

// The one progress window of the run: the overall bar ProgressBar1 above the
// per-image bar ProgressBar2. A batch runs inside one click handler, so every
// operation here draws its change before it returns.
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
    // ProgressBar1: position `count`.
    void SetOverallPosition(int count);
    // Hidden, still loaded, caption and bars as they stand.
    void HideAfterBatch();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace kestrava
