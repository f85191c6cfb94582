/*
 * Lays out the shown child windows of an MDI area, working on the list OpenChildren gives.
 * CascadeChildren steps the windows that are not minimized from the viewport's corner.
 * ArrangeIcons lines up minimized windows in rows from the bottom. TileChildren splits the
 * viewport among the windows that are not minimized, above the strip the icons need. Each function
 * places widgets directly with move, resize and setGeometry.
 */
#include "forms/child_windows.h"

#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace kestrava {

QList<QMdiSubWindow*> OpenChildren(QMdiArea* area, QMdiArea::WindowOrder order)
{
    QList<QMdiSubWindow*> children = area->subWindowList(order);
    // Hidden children are dropped, so they take no step, icon slot or tile.
    children.removeIf([](QMdiSubWindow* child) { return child->isHidden(); });
    return children;
}

void CascadeChildren(QMdiArea* area)
{
    QList<QMdiSubWindow*> steps;
    for (QMdiSubWindow* child : OpenChildren(area, QMdiArea::StackingOrder))
        if (!child->isMinimized())
            steps.append(child);
    // Returning here keeps steps.first() below from running on an empty list.
    if (steps.isEmpty())
        return;
    const QRect room = area->viewport()->rect();
    const QStyle* style = steps.first()->style();
    // One step is a title-bar height plus a frame width, taken from the first child's style, so
    // each window is offset by one title bar from the window before it.
    const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, steps.first()) +
                     style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, steps.first());
    const int count = static_cast<int>(steps.size());
    // Resizable children share one size that leaves room for every step, but never less than half
    // the viewport; e.g. width 800, step 30 and 5 windows give 800 - 120 = 680.
    const QSize shared(std::max(room.width() - step * (count - 1), room.width() / 2),
                       std::max(room.height() - step * (count - 1), room.height() / 2));
    QPoint place(0, 0);
    for (QMdiSubWindow* child : steps) {
        // A maximized child is restored first, so the size and place set below apply to a normal
        // window.
        if (child->isMaximized())
            child->showNormal();
        // Fixed-size children keep their size; the others get the shared size, kept within their
        // own limits.
        if (child->minimumSize() != child->maximumSize())
            child->resize(shared.expandedTo(child->minimumSize()).boundedTo(child->maximumSize()));
        // When a child would reach past the viewport, the cascade starts again at the corner.
        if (place.x() + child->width() > room.width() || place.y() + child->height() > room.height())
            place = QPoint(0, 0);
        child->move(place);
        // Raising the children in stacking order leaves the previous top window on top at the end.
        child->raise();
        place += QPoint(step, step);
    }
}

void ArrangeIcons(QMdiArea* area)
{
    const QRect room = area->viewport()->rect();
    int x = 0;
    // Rows grow upward from one past the viewport's bottom edge; each new row's bottom is the
    // previous row's top.
    int bottom = room.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* child : OpenChildren(area)) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        // A row wraps only once it holds at least one icon, so an icon wider than the area still
        // gets a place.
        if (x > 0 && x + size.width() > room.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        child->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

void TileChildren(QMdiArea* area, Tiling tiling)
{
    QList<QMdiSubWindow*> tiles;
    int iconRow = 0;
    for (QMdiSubWindow* child : OpenChildren(area)) {
        if (child->isMinimized())
            iconRow = std::max(iconRow, child->height());
        else
            tiles.append(child);
    }
    if (tiles.isEmpty())
        return;
    QRect room = area->viewport()->rect();
    // At least one pixel is kept, so no tile gets a zero or negative height.
    room.setHeight(std::max(1, room.height() - iconRow));
    const int count = static_cast<int>(tiles.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* child = tiles[i];
        if (child->isMaximized())
            child->showNormal();
        QRect place;
        if (tiling == Tiling::Horizontal) {
            // Both edges come from i and i + 1, so rounding leftovers are spread out and tiles
            // meet exactly; e.g. a height of 100 shared by 3 gives edges at 0, 33, 66 and 100.
            const int top = room.height() * i / count;
            const int next = room.height() * (i + 1) / count;
            place = QRect(0, top, room.width(), next - top);
        } else {
            const int left = room.width() * i / count;
            const int next = room.width() * (i + 1) / count;
            place = QRect(left, 0, next - left, room.height());
        }
        child->setGeometry(place);
    }
}

} // namespace kestrava
