#pragma once

#include <QList>
#include <QMdiArea>

class QMdiSubWindow;

namespace kestrava {

// The child windows of `area` that are shown (minimized ones among them), in
// `order`.
QList<QMdiSubWindow*> OpenChildren(QMdiArea* area, QMdiArea::WindowOrder order = QMdiArea::CreationOrder);

// The child windows that are not minimized, each one title bar further down
// and right than the one below it, the top one last; those that can be resized
// share the size that leaves room for the steps.
void CascadeChildren(QMdiArea* area);
// The minimized child windows' icons lined up along the bottom of `area`,
// left to right, a row further up whenever a row is full.
void ArrangeIcons(QMdiArea* area);
// The child windows that are not minimized, one above the other (Horizontal)
// or side by side (Vertical), sharing the workspace; a row of icons at the
// bottom is left free.
enum class Tiling { Horizontal, Vertical };
void TileChildren(QMdiArea* area, Tiling tiling);

} // namespace kestrava
