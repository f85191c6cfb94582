#pragma once

#include <QStyledItemDelegate>

namespace kestrava {

// Draws a list's rows of file and folder names legibly: a row's text leads to
// its file byte for byte (the bytes of a name that is no valid UTF-8 kept as
// lone surrogates), and shows those bytes as "\xFF".
class ShownNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace kestrava
