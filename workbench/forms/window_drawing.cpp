#include "forms/window_drawing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace kestrava {
namespace {

QList<FramePacer*>& Pacers()
{
    static QList<FramePacer*> pacers;
    return pacers;
}

// Paints what is marked on `window` and puts it on the screen, in one pass:
// the window loop would do the same on the update request that marking posted.
void DrawMarked(QWidget* window)
{
    QCoreApplication::removePostedEvents(window, QEvent::UpdateRequest);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
}

qint64 SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FramePacer::Clock pacingClock = SteadyNanoseconds;

// Asked at every change of a bar, many thousand times a frame: one reading of
// the precise clock. The kernel's coarse clock (the time of its last tick)
// costs less, but under load its ticks come late, several at a time, and no
// margin bounds that lag: a change would wait past its frame.
bool Reached(qint64 deadline)
{
    return pacingClock() >= deadline;
}

} // namespace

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
    if (FramePacer* pacer = FramePacer::Of(window))
        pacer->Restart();
}

FramePacer::FramePacer(QWidget* window) : QObject(window), window_(window)
{
    Pacers().append(this);
}

FramePacer::~FramePacer()
{
    Pacers().removeOne(this);
}

FramePacer* FramePacer::Of(const QWidget* widget)
{
    // Asked at every change of a bar: a look through the few pacers of the run
    // costs less than one through the window's children.
    const QWidget* window = widget->window();
    for (FramePacer* pacer : std::as_const(Pacers())) {
        if (pacer->window_ == window)
            return pacer;
    }
    return nullptr;
}

void FramePacer::SetClock(Clock clock)
{
    pacingClock = clock ? clock : SteadyNanoseconds;
}

void FramePacer::DrawAllWaiting()
{
    for (FramePacer* pacer : std::as_const(Pacers()))
        pacer->DrawWaiting();
}

void FramePacer::Changed(QWidget* widget, PacedChanges* changes)
{
    if (!window_->isVisible())
        return; // showing the window draws it whole
    if (std::none_of(waiting_.begin(), waiting_.end(), [widget](const Waiting& w) { return w.widget == widget; }))
        waiting_.append({widget, changes});
    if (Reached(nextFrame_)) {
        Draw();
    } else if (!posted_) {
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateLater));
    }
}

bool FramePacer::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateLater)
        return QObject::event(event);
    posted_ = false;
    DrawWaiting();
    return true;
}

void FramePacer::DrawWaiting()
{
    if (waiting_.isEmpty())
        return;
    if (window_->isVisible())
        Draw();
    waiting_.clear();
}

void FramePacer::Restart()
{
    waiting_.clear();
    nextFrame_ = pacingClock() + FrameNanoseconds();
}

qint64 FramePacer::FrameNanoseconds() const
{
    const QScreen* screen = window_->screen();
    qreal rate = screen ? screen->refreshRate() : 0;
    if (!(rate >= 24 && rate <= 500))
        rate = 60;
    return static_cast<qint64>(1e9 / rate);
}

void FramePacer::Draw()
{
    ++draws_;
    for (const Waiting& w : std::as_const(waiting_)) {
        if (w.widget)
            w.changes->MarkChanges();
    }
    DrawMarked(window_);
    Restart();
}

void DrawChange(QWidget* widget, PacedChanges* changes)
{
    if (FramePacer* pacer = FramePacer::Of(widget)) {
        pacer->Changed(widget, changes);
    } else if (widget->isVisible()) {
        changes->MarkChanges();
        DrawMarked(widget->window());
    }
}

} // namespace kestrava
