/*
 * Draws where a float value lies between a minimum and a maximum as a count of filled pixels,
 * through the current style. Each setter repaints at once only if the widget is visible and the
 * fill width now differs from drawn_, the width last painted; a resize sets drawn_ to -1, so the
 * next change always repaints.
 */
#include "progress_bar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

namespace kestrava {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {}

void ProgressBar::SetMin(float value)
{
    min_ = value;
    RedrawIfChanged();
}

void ProgressBar::SetMax(float value)
{
    max_ = value;
    RedrawIfChanged();
}

void ProgressBar::SetValue(float value)
{
    value_ = value;
    RedrawIfChanged();
}

int ProgressBar::FilledWidth() const
{
    // An empty or reversed range fills nothing. Otherwise, min 0, max 200 and value 50 on a
    // 519-pixel bar give 0.25 × 519 = 129.75, rounded to 130.
    const double range = static_cast<double>(max_) - min_;
    if (!(range > 0))
        return 0;
    const double fraction = std::clamp((static_cast<double>(value_) - min_) / range, 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * width()));
}

void ProgressBar::RedrawIfChanged()
{
    if (FilledWidth() != drawn_ && isVisible())
        repaint();
}

void ProgressBar::resizeEvent(QResizeEvent*)
{
    drawn_ = -1;
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    ++paints_;
    drawn_ = FilledWidth();
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = 0;
    option.maximum = std::max(1, width());
    option.progress = drawn_;
    option.textVisible = false;
    option.state |= QStyle::State_Horizontal;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
}

} // namespace kestrava
