#pragma once

#include <QPushButton>

namespace kestrava {

// A button whose caption wraps onto a second line when it is wider than the
// button, as the preview toggle's two words must.
class WrappingButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrava
