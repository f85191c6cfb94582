/*
 * A black widget that draws its pixmap unscaled at the top-left corner, then each added line over
 * it in the order added. Line ends are converted from twips to pixels each time it paints, and
 * each setter only stores its value and schedules a repaint.
 */
#include "widgets/picture_box.h"

#include "forms/twips.h"

#include <QPainter>

namespace kestrava {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // The black Window colour fills the background only because auto-fill is on; the pixmap's
    // uncovered area shows it.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
}

void PictureBox::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void PictureBox::AddLine(const Line& line)
{
    lines_.push_back(line);
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
    for (const Line& line : lines_) {
        // Flat caps end each line at its endpoints instead of extending it past them.
        QPen pen(line.Colour, line.Width, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        const int y1 = TwipsToPixelsY(line.Y1);
        const int y2 = TwipsToPixelsY(line.Y2);
        // A wide pen is centred on its line; keep the line's top edge where designed.
        const int shift = (line.Width - 1) / 2;
        // Width 3 gives shift 1, so a pen spanning y-1 to y+1 moves to y to y+2.
        painter.drawLine(TwipsToPixelsX(line.X1), y1 + shift, TwipsToPixelsX(line.X2), y2 + shift);
    }
}

QPixmap ProgramPicture()
{
    return QPixmap(QStringLiteral(":/art/picture.bmp"));
}

QPixmap ProgramIcon()
{
    return QPixmap(QStringLiteral(":/art/kestrava.png"));
}

} // namespace kestrava
