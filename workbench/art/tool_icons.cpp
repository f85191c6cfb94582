// The tool windows' two icons, painted here rather than shipped as files.
#include "art/tool_icons.h"

#include "art/closed_path.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <climits>

namespace kestrava {
namespace {

// The sixteen colours of the classic palette.
const QList<QRgb> SixteenColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// A framed picture of a hill under a sun, with the corner arrow of a conversion.
void PaintImages(QPainter& p)
{
    p.fillRect(0, 0, 32, 32, QColor(0, 0, 0, 0));
    p.fillRect(2, 4, 26, 22, QColor(0, 0, 0));
    p.fillRect(3, 5, 24, 20, QColor(0, 255, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    // The sun is a 6-pixel circle in the frame's top right, behind the hill's right hump.
    p.drawEllipse(QRect(18, 7, 6, 6));
    QPainterPath hill;
    hill.moveTo(3, 25);
    hill.lineTo(3, 19);
    // Two quadratic humps, a tall one on the left and a lower one on the right, between the
    // frame's sides at x 3 and 27.
    hill.quadTo(10, 11, 17, 18);
    hill.quadTo(22, 15, 27, 19);
    hill.lineTo(27, 25);
    hill.closeSubpath();
    p.setBrush(QColor(0, 128, 0));
    p.drawPath(hill);
    // A right-pointing arrow in the bottom-right corner, its tip at (31, 26), drawn last so that
    // it sits over the frame.
    const QPainterPath arrow = ClosedPath({{20, 24}, {26, 24}, {26, 21}, {31, 26}, {26, 31}, {26, 28}, {20, 28}});
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 0, 0));
    p.drawPath(arrow);
}

// A page with a folded corner and a strip of palette colours on it.
void PaintFiles(QPainter& p)
{
    p.fillRect(0, 0, 32, 32, QColor(0, 0, 0, 0));
    const QPainterPath page = ClosedPath({{6, 2}, {20, 2}, {27, 9}, {27, 30}, {6, 30}});
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(page);
    const QPainterPath fold = ClosedPath({{20, 2}, {20, 9}, {27, 9}});
    p.setBrush(QColor(192, 192, 192));
    p.drawPath(fold);
    const QColor strip[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0),
                            QColor(0, 255, 255), QColor(0, 0, 255), QColor(255, 0, 255)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(strip[i]);
        // Two rows of three 4-pixel squares on a 5-pixel pitch: i = 4 lands at (14, 18).
        p.drawRect(9 + (i % 3) * 5, 13 + (i / 3) * 5, 4, 4);
    }
    p.setBrush(QColor(128, 128, 128));
    for (int line = 0; line < 3; ++line)
        p.drawRect(9, 24 + line * 2, 15 - line * 4, 1);
}

QIcon Paint(ToolPicture picture)
{
    // No antialiasing is turned on, so edges are mostly hard and few pixels fall near the cut-off
    // below.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        if (picture == ToolPicture::Images)
            PaintImages(p);
        else
            PaintFiles(p);
    }
    // Kept to the sixteen colours; what is not painted stays transparent.
    QImage icon(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pixels less than half opaque become fully transparent; all others become fully
            // opaque.
            if (qAlpha(pixel) < 128) {
                icon.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            QRgb nearest = SixteenColours.front();
            int best = INT_MAX;
            for (QRgb colour : SixteenColours) {
                const int dr = qRed(pixel) - qRed(colour);
                const int dg = qGreen(pixel) - qGreen(colour);
                const int db = qBlue(pixel) - qBlue(colour);
                // A plain squared distance, with ties keeping the earlier colour: (200, 200, 200)
                // maps to (192, 192, 192).
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < best) {
                    best = distance;
                    nearest = colour;
                }
            }
            icon.setPixel(x, y, nearest);
        }
    }
    // Making a QPixmap needs the application object, so the first call must come after it exists.
    return QIcon(QPixmap::fromImage(icon));
}

} // namespace

QIcon ToolIcon(ToolPicture picture)
{
    // Each icon is painted once, on the first call, and shared afterwards.
    static const QIcon images = Paint(ToolPicture::Images);
    static const QIcon files = Paint(ToolPicture::Files);
    return picture == ToolPicture::Images ? images : files;
}

} // namespace kestrava
