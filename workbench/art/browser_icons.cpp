// The browser window's toolbar images, painted here rather than shipped as files.
#include "art/browser_icons.h"

#include "art/closed_path.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace kestrava {
namespace {

// Every picture is drawn on this 24 x 24 grid; Paint makes images of this size and PaintForward
// mirrors about it, so changing it moves the mirror line and the image size but not the hard-coded
// path coordinates.
constexpr int Side = 24;
const QColor Outline(40, 40, 40);
// Paint clears every fully opaque pixel whose RGB matches this grey exactly, so any part of a
// picture meant to be seen must avoid it, including antialiased pixels that blend to it.
const QRgb TransparentColour = qRgb(192, 192, 192);

// An arrow along the middle row, its point at the left; Forward mirrors it.
void PaintArrow(QPainter& p)
{
    // The tip sits at (2.5, 12), the head's back edge at x 11.5 spans y 3.5 to 20.5, and the shaft
    // runs on to x 21.5 between y 8.5 and 15.5; ClosedPath joins the last corner back to the tip.
    const QPainterPath arrow =
        ClosedPath({{2.5, 12}, {11.5, 3.5}, {11.5, 8.5}, {21.5, 8.5}, {21.5, 15.5}, {11.5, 15.5}, {11.5, 20.5}});
    // A vertical gradient over the arrow's own height, light at the top and dark at the bottom;
    // mirroring leaves it unchanged because it has no x extent.
    QLinearGradient fill(0, 4, 0, 20);
    fill.setColorAt(0, QColor(120, 215, 110));
    fill.setColorAt(1, QColor(20, 130, 30));
    p.setPen(QPen(QColor(10, 80, 20), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(arrow);
}

void PaintBack(QPainter& p)
{
    PaintArrow(p);
}

void PaintForward(QPainter& p)
{
    // Translating and then scaling maps x to 24 - x, so the tip at x 2.5 lands at 21.5 and the
    // shaft's end at 2.5; y, and with it the gradient, is unchanged.
    p.translate(Side, 0);
    p.scale(-1, 1);
    PaintArrow(p);
}

void PaintStop(QPainter& p)
{
    QRadialGradient fill(QPointF(9, 8), 12);
    fill.setColorAt(0, QColor(255, 110, 100));
    fill.setColorAt(1, QColor(190, 0, 0));
    p.setPen(QPen(QColor(120, 0, 0), 1.2));
    p.setBrush(fill);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    // The pen is changed after the disc, so the cross sits on top; each stroke runs 8 pixels
    // across, centred on the disc at (12, 12).
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

// One curved arrow of the refresh circle: an arc from `start` degrees over
// `span` degrees, with its head at the arc's end.
void PaintCircleArrow(QPainter& p, const QPointF& centre, double radius, double start, double span)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    p.setPen(QPen(QColor(20, 140, 30), 2.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // QPainter takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock,
    // so 120 degrees becomes 1920.
    p.drawArc(box, static_cast<int>(start * 16), static_cast<int>(span * 16));

    QPainterPath along;
    // arcMoveTo sets the current position to the ellipse point at that angle, which is where the
    // drawn arc ends.
    along.arcMoveTo(box, start + span);
    const QPointF tip = along.currentPosition();
    // The head points along the arc, in the direction of travel.
    const double angle = (start + span) * std::numbers::pi / 180;
    // This is the derivative of (cx + r cos a, cy - r sin a), which points the way the angle
    // grows; at 240 degrees it gives about (0.87, 0.5), right and down, as an arc leaving the
    // lower left counter-clockwise does.
    const QPointF tangent(-std::sin(angle), -std::cos(angle)); // screen y runs down
    const QPointF normal(tangent.y(), -tangent.x());
    // A triangle with its point 3.6 pixels ahead of the arc's end and its base corners 3.4 pixels
    // to either side of it.
    const QPainterPath head = ClosedPath({tip + tangent * 3.6, tip + normal * 3.4, tip - normal * 3.4});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 140, 30));
    p.drawPath(head);
}

void PaintRefresh(QPainter& p)
{
    const QPainterPath page = ClosedPath({{4.5, 1.5}, {15.5, 1.5}, {20.5, 6.5}, {20.5, 22.5}, {4.5, 22.5}});
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    const QPainterPath fold = ClosedPath({{15.5, 1.5}, {15.5, 6.5}, {20.5, 6.5}});
    p.setBrush(QColor(210, 210, 220));
    p.drawPath(fold);

    const QPointF centre(12.5, 13.5);
    // The arcs cover 120 to 240 and 300 to 420 degrees, leaving 60-degree gaps, and each head sits
    // at its arc's end, so both arrows turn counter-clockwise.
    PaintCircleArrow(p, centre, 5.2, 120, 120);
    PaintCircleArrow(p, centre, 5.2, 300, 120);
}

void PaintHome(QPainter& p)
{
    p.setPen(QPen(Outline, 1));
    // Chimney, behind the roof.
    p.setBrush(QColor(150, 60, 40));
    // The roof's right edge falls 0.95 per pixel from (12, 3), so it crosses the chimney's sides
    // at about y 6.3 and 9.2; the chimney shows above those points up to y 3.5.
    p.drawRect(QRectF(15.5, 3.5, 3, 6));
    // Walls.
    p.setBrush(QColor(250, 235, 200));
    // The walls' top edge at 11.5 lies under the roof's base at 12.5, so the roof hides it.
    p.drawRect(QRectF(5.5, 11.5, 13, 10));
    // Roof.
    const QPainterPath roof = ClosedPath({{2, 12.5}, {12, 3}, {22, 12.5}});
    QLinearGradient tiles(0, 3, 0, 12.5);
    tiles.setColorAt(0, QColor(235, 80, 50));
    tiles.setColorAt(1, QColor(170, 30, 20));
    p.setBrush(tiles);
    p.drawPath(roof);
    // Door and window.
    p.setBrush(QColor(120, 70, 30));
    p.drawRect(QRectF(8.5, 15.5, 4, 6));
    p.setBrush(QColor(120, 190, 255));
    p.drawRect(QRectF(14, 14.5, 3, 3));
}

void PaintSearch(QPainter& p)
{
    // The globe: sea, two land masses, and its lines of latitude and longitude.
    const QPointF centre(10, 10);
    const double radius = 8;
    QRadialGradient sea(QPointF(7, 7), 11);
    sea.setColorAt(0, QColor(130, 200, 255));
    sea.setColorAt(1, QColor(20, 90, 200));
    p.setPen(QPen(QColor(10, 50, 130), 1));
    p.setBrush(sea);
    p.drawEllipse(centre, radius, radius);

    QPainterPath globe;
    // The clip is half a pixel inside the sea's outline so the land and lines never cover the
    // drawn edge.
    globe.addEllipse(centre, radius - 0.5, radius - 0.5);
    // save and restore undo the clip and pen, so the magnifying glass can reach outside the globe.
    p.save();
    p.setClipPath(globe);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 170, 60));
    QPainterPath land;
    // Two subpaths in one path: the first ends back on its own start, and closeSubpath closes only
    // the second.
    land.moveTo(3, 5);
    land.cubicTo(7, 2, 10, 5, 9, 8);
    land.cubicTo(8, 11, 5, 10, 6, 14);
    land.cubicTo(3, 13, 1, 8, 3, 5);
    land.moveTo(12, 10);
    land.cubicTo(15, 9, 18, 11, 17, 14);
    land.cubicTo(16, 17, 13, 18, 12, 15);
    land.closeSubpath();
    p.drawPath(land);
    p.setPen(QPen(QColor(230, 245, 255, 160), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(2, 10), QPointF(18, 10));
    // A narrow ellipse as tall as the globe gives two curved meridians either side of the straight
    // one.
    p.drawEllipse(centre, 3.5, radius);
    p.drawLine(QPointF(10, 2), QPointF(10, 18));
    p.restore();

    // The magnifying glass over its lower right.
    p.setPen(QPen(QColor(60, 40, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, so the lens covers its inner end.
    p.drawLine(QPointF(18.5, 18.5), QPointF(22, 22));
    p.setPen(QPen(Outline, 1.6));
    p.setBrush(QColor(220, 240, 255, 170));
    p.drawEllipse(QPointF(15.5, 15.5), 4.2, 4.2);
}

QImage Paint(const std::function<void(QPainter&)>& paint)
{
    QImage image(Side, Side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
    }
    // The image list's transparent colour: wherever a picture shows exactly
    // that grey, the toolbar shows through.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < Side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        // Only fully opaque pixels are cleared; partly transparent edge pixels keep their colour
        // even when their RGB matches.
        for (int x = 0; x < Side; ++x)
            if (qAlpha(row[x]) == 255 && (row[x] & 0xffffff) == (TransparentColour & 0xffffff))
                row[x] = qRgba(0, 0, 0, 0);
    }
    return masked;
}

} // namespace

QList<QImage> BrowserButtonImages()
{
    // Built once on the first call and copied out afterwards; the order must stay Back, Forward,
    // Stop, Refresh, Home, Search to match the buttons.
    static const QList<QImage> images = {Paint(PaintBack),    Paint(PaintForward), Paint(PaintStop),
                                         Paint(PaintRefresh), Paint(PaintHome),    Paint(PaintSearch)};
    return images;
}

} // namespace kestrava
