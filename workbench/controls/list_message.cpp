/*
 * Routes list errors to the application's message box; the folder variant first puts the path into
 * the platform's native separators and adds the system's reason.
 */
#include "controls/list_message.h"

#include "base/workbench_messages.h"
#include "widgets/message_box.h"

#include <QDir>

namespace kestrava {

void ShowListMessage(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text);
}

void ShowUnreadableFolder(QWidget* parent, const QString& folder, const QString& reason)
{
    ShowListMessage(parent, workbench_messages::UnreadableFolder(QDir::toNativeSeparators(folder), reason));
}

} // namespace kestrava
