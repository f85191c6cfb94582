#include "list_message.h"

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

} // namespace kestrava
