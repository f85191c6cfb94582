#include "window_drawing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

namespace kestrava {

void DrawNow(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    // The window system exposes a newly mapped window asynchronously; drawing
    // before that would draw nothing. Wait briefly, never for long.
    QDeadlineTimer deadline(500);
    while (handle && window->isVisible() && !handle->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    window->repaint();
}

} // namespace kestrava
