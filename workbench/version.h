#pragma once

#include <QString>

namespace kestrava {

// The program's major, minor and revision numbers, unpadded, joined by ".".
inline QString VersionNumber()
{
    return QStringLiteral("%1.%2.%3").arg(KESTRAVA_VERSION_MAJOR).arg(KESTRAVA_VERSION_MINOR).arg(KESTRAVA_VERSION_PATCH);
}

// "Version " and the version number, as the splash and About show it.
inline QString VersionText()
{
    return QStringLiteral("Version ") + VersionNumber();
}

} // namespace kestrava
