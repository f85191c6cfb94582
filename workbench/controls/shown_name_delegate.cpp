/*
 * Only string values go through ShownText for display; values of any other type keep Qt's default
 * formatting.
 */
#include "controls/shown_name_delegate.h"

#include "base/file_paths.h"

namespace kestrava {

QString ShownNameDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.typeId() == QMetaType::QString)
        return ShownText(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}

} // namespace kestrava
