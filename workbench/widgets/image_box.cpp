#include "widgets/image_box.h"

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

} // namespace kestrava
