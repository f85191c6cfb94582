/*
 * Draws the button's frame through the style with the caption removed, then draws the caption
 * itself, centred and word-wrapped, inside the style's contents rectangle.
 */
#include "widgets/wrapping_button.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace kestrava {

void WrappingButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without this, the style would also draw the single-line caption beneath the wrapped one.
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    style()->drawItemText(&painter, room, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(),
                          QPalette::ButtonText);
}

} // namespace kestrava
