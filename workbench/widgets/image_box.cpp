#include "widgets/image_box.h"

#include <QPainter>

namespace kestrava {

ImageBox::ImageBox(QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
}

void ImageBox::SetPicture(const QPixmap& picture)
{
    if (picture.isNull())
        clear();
    else
        setPixmap(picture);
}

QPixmap ImageBox::Picture() const
{
    return pixmap();
}

// Stretched as it is drawn, pixel for pixel: the label's own drawing would
// keep a stretched copy, as large as the control, for a picture shown 4 times.
void ImageBox::paintEvent(QPaintEvent*)
{
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(contentsRect(), picture);
}

} // namespace kestrava
