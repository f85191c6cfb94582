#pragma once

#include <QWidget>

namespace kestrava {

// A plain horizontal progress bar (no text) whose minimum, maximum and
// position are floating-point values, as designed. A change is drawn before
// the setter returns, and only when it changes the filled width: a batch sets
// the position once per image row and must stay cheap.
class ProgressBar : public QWidget {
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

    float min_ = 0;
    float max_ = 100;
    float value_ = 0;
    int drawn_ = -1;
    int paints_ = 0;
};

} // namespace kestrava
