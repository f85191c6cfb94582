#pragma once

class QLabel;
class QSlider;

namespace kestrava {

// Places a slider's stops each facing a label, as a design draws them beside
// a column of labels spaced one step apart: the slider is made as long as its
// thumb and the steps between the stops, its first stop facing the first line
// of `top`, the step the distance from `top` to `next`.
void FaceTheLabels(QSlider& slider, const QLabel& top, const QLabel& next);

} // namespace kestrava
