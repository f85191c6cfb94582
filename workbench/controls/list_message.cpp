#include "controls/list_message.h"

#include <QDir>
#include <QMessageBox>
#include <QWidget>

#include <utility>

namespace kestrava {
namespace {

ListMessageHook& Hook()
{
    static ListMessageHook hook;
    return hook;
}

} // namespace

void ShowListMessage(QWidget* parent, const QString& text)
{
    if (Hook()) {
        Hook()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kestrava"), text, QMessageBox::Ok,
                    parent ? parent->window() : nullptr);
    box.exec();
}

ListMessageHook SetListMessageHook(ListMessageHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

void ShowUnreadableFolder(QWidget* parent, const QString& folder, const QString& reason)
{
    ShowListMessage(parent, QObject::tr("The folder \"%1\" cannot be read (%2).").arg(QDir::toNativeSeparators(folder), reason));
}

} // namespace kestrava
