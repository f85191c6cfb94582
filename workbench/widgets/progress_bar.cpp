#include "widgets/progress_bar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrava {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    // Every paint covers all it is asked to: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBar::SetMin(float value)
{
    if (value == min_)
        return;
    min_ = value;
    RedrawIfChanged();
}

void ProgressBar::SetMax(float value)
{
    if (value == max_)
        return;
    max_ = value;
    RedrawIfChanged();
}

void ProgressBar::SetValue(float value)
{
    if (value == value_)
        return;
    value_ = value;
    RedrawIfChanged();
}

int ProgressBar::FilledWidth() const
{
    const double range = static_cast<double>(max_) - min_;
    if (!(range > 0))
        return 0;
    const double fraction = std::clamp((static_cast<double>(value_) - min_) / range, 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * width()));
}

void ProgressBar::RedrawIfChanged()
{
    // A hidden bar is drawn whole when it shows.
    if (isVisible() && FilledWidth() != drawn_)
        DrawChange(this, this);
}

// Only the strip between the end of the fill on the screen and the new end changes.
void ProgressBar::MarkChanges()
{
    const int filled = FilledWidth();
    if (drawn_ < 0)
        update();
    else if (filled != drawn_)
        update(QRect(std::min(drawn_, filled), 0, std::abs(filled - drawn_), height()));
}

void ProgressBar::resizeEvent(QResizeEvent*)
{
    drawn_ = -1;
}

// A plain bar of flat fills: a style's bar (gradients, stripes) costs far more
// than a batch can spend on each of its rows.
void ProgressBar::paintEvent(QPaintEvent*)
{
    ++paints_;
    drawn_ = FilledWidth();
    const QPalette& colours = palette();
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, drawn_, height()), colours.color(QPalette::Highlight));
    painter.fillRect(QRect(drawn_, 0, width() - drawn_, height()), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kestrava
