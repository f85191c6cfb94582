#include "forms/window_drawing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

namespace kestrava {

void DrawNow(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    // The window system exposes a newly mapped window asynchronously; drawing
    // before that would draw nothing. The widget learns of it from the expose
    // event (WA_Mapped), which may still be queued when the platform window
    // already counts as exposed; until then every repaint is dropped, the
    // changes of a whole batch included. Wait briefly, never for long.
    QDeadlineTimer deadline(500);
    while (handle && window->isVisible() && (!handle->isExposed() || !window->testAttribute(Qt::WA_Mapped)) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    window->repaint();
}

} // namespace kestrava
