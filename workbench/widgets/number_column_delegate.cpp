/*
 * Each row is drawn in two passes: the view's style draws the background, selection and focus with
 * the text taken out, then the delegate draws the text itself in two parts. The part before the
 * first blank goes right-aligned into a column four digits wide, and the rest starts at a tab
 * stop, cut short on the right.
 */
#include "widgets/number_column_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace kestrava {

void NumberColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    // Trimming first keeps leading blanks from being taken as the gap, which would leave the
    // number empty.
    const QString text = row.text.trimmed();
    row.text.clear();
    const QWidget* list = row.widget;
    const QStyle* style = list ? list->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, list);

    // "12\tphoto.png" gives gap 2, number "12" and name "photo.png"; "readme" has no blank, so gap
    // is -1, the number is empty and the whole text is the name.
    const auto blank = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    const qsizetype gap = blank == text.end() ? -1 : blank - text.begin();
    const QString number = gap < 0 ? QString() : text.left(gap);
    const QString name = gap < 0 ? text : text.mid(gap).trimmed();
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &row, list);
    // The column fits four digits, and the names start two average characters after it.
    const int numberWidth = row.fontMetrics.horizontalAdvance(QStringLiteral("0000"));
    const int tabStop = numberWidth + 2 * row.fontMetrics.averageCharWidth();

    // The pen uses the same colour group a style would pick: Disabled first, then Active or
    // Inactive by window activation.
    const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (row.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    painter->save();
    painter->setFont(row.font);
    painter->setPen(row.palette.color(group, (row.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    painter->drawText(QRect(area.left(), area.top(), numberWidth, area.height()), Qt::AlignRight | Qt::AlignVCenter,
                      number);
    const QRect nameArea = area.adjusted(tabStop, 0, 0, 0);
    painter->drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
                      row.fontMetrics.elidedText(name, Qt::ElideRight, nameArea.width()));
    painter->restore();
}

} // namespace kestrava
