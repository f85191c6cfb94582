#pragma once

#include <QString>

namespace kestrava {

// `folder`, then the platform's separator unless `folder` already ends in one
// (a drive root such as "/" or "C:\" does), then `name`.
QString JoinPath(const QString& folder, const QString& name);

} // namespace kestrava
