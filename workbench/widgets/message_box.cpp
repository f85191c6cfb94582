#include "widgets/message_box.h"

#include "base/file_paths.h"
#include "forms/window_drawing.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace kestrava {
namespace {

MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
}

// The names in a message show as the lists show them, each line on its own:
// the line breaks are the message's, between the lines that name files.
QString ShownLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = ShownText(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, MessageButtons buttons)
{
    // The box holds up whatever runs (a batch): what that has reached is on
    // screen before it opens.
    FramePacer::DrawAllWaiting();
    const MessageRequest request{owner, QStringLiteral("Kestrava"), ShownLines(text), buttons};
    if (Hook())
        return Hook()(request);

    const bool yesNo = buttons == MessageButtons::YesNo;
    QMessageBox box(QMessageBox::NoIcon, request.Title, request.Text,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner ? owner->window() : nullptr);
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(yesNo ? QMessageBox::No : QMessageBox::Ok);
    box.setAttribute(Qt::WA_QuitOnClose, false);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return yesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

MessageHook SetMessageHook(MessageHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

} // namespace kestrava
