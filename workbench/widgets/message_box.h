#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kestrava {

// Every message box of the workbench: a prompt and its buttons, no icon,
// titled with the application's title "Kestrava", the text shown as it is
// (file names are never read as markup; each line shows as ShownText writes
// it, so a name's bytes that are no valid UTF-8 and its controls show legibly,
// and the message keeps its line breaks). Returns when the user has answered.
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
    QWidget* Owner = nullptr; // the box is modal over this window; none: over the application
    QString Title;
    QString Text;
    MessageButtons Buttons = MessageButtons::Ok;
};

// Esc answers No in a Yes/No box, Ok otherwise.
MessageAnswer ShowMessageBox(QWidget* owner, const QString& text, MessageButtons buttons = MessageButtons::Ok);

// Takes the place of the boxes: every request goes to `hook`, which gives the
// answer (tests answer and record through it). An empty hook restores the
// boxes. Returns the hook that was in place.
using MessageHook = std::function<MessageAnswer(const MessageRequest& request)>;
MessageHook SetMessageHook(MessageHook hook);

} // namespace kestrava
