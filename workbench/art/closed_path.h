#pragma once

#include <QPainterPath>
#include <QPointF>

#include <initializer_list>

namespace kestrava {

// A closed outline through `corners` (at least one), in order.
inline QPainterPath ClosedPath(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    auto corner = corners.begin();
    path.moveTo(*corner);
    for (++corner; corner != corners.end(); ++corner)
        path.lineTo(*corner);
    path.closeSubpath();
    return path;
}

} // namespace kestrava
