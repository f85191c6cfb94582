#pragma once

#include <QString>

namespace kestrava {

// "Version " and the program's major, minor and revision numbers, unpadded.
inline QString VersionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(KESTRAVA_VERSION_MAJOR)
        .arg(KESTRAVA_VERSION_MINOR)
        .arg(KESTRAVA_VERSION_PATCH);
}

} // namespace kestrava
