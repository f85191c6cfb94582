#pragma once

#include "forms/window_drawing.h"

#include <QWidget>

namespace kestrava {

// A plain horizontal progress bar (no text) whose minimum, maximum and
// position are floating-point values, as designed. A change that moves the
// end of the fill is drawn at the pace of the bar's window (DrawChange in
// forms/window_drawing.h), at once in a window that sets no pace; one that
// leaves the filled width as it is costs nothing more: a batch sets the
// position once per image row and must stay cheap.
class ProgressBar : public QWidget, private PacedChanges {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void SetMin(float value);
    void SetMax(float value);
    void SetValue(float value);

    // Pixels of the bar that are filled; an empty range or a position outside
    // the range is drawn clamped to the bar.
    int FilledWidth() const;
    // How many times the bar has painted itself (tests keep an eye on it).
    int PaintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RedrawIfChanged();
    void MarkChanges() override;

    float min_ = 0;
    float max_ = 100;
    float value_ = 0;
    int drawn_ = -1; // the filled width on the screen; -1: none yet, or resized since
    int paints_ = 0;
};

} // namespace kestrava
