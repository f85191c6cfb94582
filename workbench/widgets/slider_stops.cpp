#include "widgets/slider_stops.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kestrava {

// A thumb shorter than the design's would spread the stops wider than the
// labels, so the slider's length follows its thumb rather than the design.
void FaceTheLabels(QSlider& slider, const QLabel& top, const QLabel& next)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.minimum();
    option.sliderValue = slider.minimum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.invertedAppearance();
    const int thumb =
        slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).height();
    const int step = next.y() - top.y();
    const int firstStop = top.y() + top.fontMetrics().height() / 2;
    QRect place = slider.geometry();
    place.setTop(firstStop - thumb / 2);
    place.setHeight(thumb + step * (slider.maximum() - slider.minimum()));
    slider.setGeometry(place);
}

} // namespace kestrava
