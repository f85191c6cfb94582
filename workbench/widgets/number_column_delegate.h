#pragma once

#include <QStyledItemDelegate>

namespace kestrava {

// Draws a row of "number, blanks or a tab, name" as two columns: the numbers
// right-aligned, the names at one tab stop, whatever separates them in the
// text. The row's text itself stays as it is.
class NumberColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kestrava
