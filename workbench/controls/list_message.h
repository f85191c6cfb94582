#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kestrava {

// Shows a drive or folder that cannot be read: a message box titled "Kestrava"
// with an OK button and no icon, owned by `parent`'s window.
void ShowListMessage(QWidget* parent, const QString& text);
// The message for a folder that cannot be read, and why.
void ShowUnreadableFolder(QWidget* parent, const QString& folder, const QString& reason);

// Replaces how ShowListMessage shows its text (tests record it instead of
// blocking on a message box); an empty hook restores the message box.
// Returns the hook that was in place.
using ListMessageHook = std::function<void(QWidget* parent, const QString& text)>;
ListMessageHook SetListMessageHook(ListMessageHook hook);

} // namespace kestrava
