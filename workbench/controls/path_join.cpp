/*
 * Joins a folder and a name with exactly one separator, accepting either the native separator or
 * "/" at the folder's end.
 */
#include "controls/path_join.h"

#include <QDir>

namespace kestrava {

QString JoinPath(const QString& folder, const QString& name)
{
    const QChar separator = QDir::separator();
    if (folder.endsWith(separator) || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + separator + name;
}

} // namespace kestrava
