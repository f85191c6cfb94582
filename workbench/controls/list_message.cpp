#include "controls/list_message.h"

#include "widgets/message_box.h"

#include <QDir>
#include <QObject>

namespace kestrava {

void ShowListMessage(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text);
}

void ShowUnreadableFolder(QWidget* parent, const QString& folder, const QString& reason)
{
    ShowListMessage(parent, QObject::tr("The folder \"%1\" cannot be read (%2).").arg(QDir::toNativeSeparators(folder), reason));
}

} // namespace kestrava
