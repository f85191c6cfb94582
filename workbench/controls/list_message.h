#pragma once

#include <QString>

class QWidget;

namespace kestrava {

// Shows a drive or folder that cannot be read: a message box with an OK
// button, owned by `parent`'s window.
void ShowListMessage(QWidget* parent, const QString& text);
// The message for a folder that cannot be read, and why.
void ShowUnreadableFolder(QWidget* parent, const QString& folder, const QString& reason);

} // namespace kestrava
