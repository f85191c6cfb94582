#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrava {

// Draws a top-level window completely before returning, also when it was only
// just shown and the window system has not yet exposed it. Only window-system
// events are handled meanwhile; user input waits. A paced window's frame
// starts afresh.
void DrawNow(QWidget* window);

// Drawing while a batch holds the user-interface thread.
//
// A batch runs inside one click handler, so no window loop draws for it: a
// change shows only if it is drawn on the spot. A batch changes its bars once
// per image row, far more often than a display shows frames, and under X each
// drawing wakes the display server, and one over pixels that it may still be
// reading waits for its answer (a round trip). Drawing faster than the screen
// refreshes is work that nobody sees, so a window with a FramePacer keeps what
// the user sees at the cost of at most one drawing per display frame:
//   - A widget tells a change with DrawChange. It is drawn at once when the
//     window was last drawn a frame ago or more; otherwise it waits, and the
//     first change after that frame draws all that waited. While changes
//     come, what is on screen is never more than a frame behind.
//   - DrawWaiting draws at once what waits, where the user must see the latest
//     state: before a message box, a question or the palette chooser opens
//     (the batch waits on the user), and before the window hides. Showing the
//     window draws it whole (DrawNow). Nothing else is drawn at once: the end
//     of a file is one more change, and files of a tenth of a millisecond
//     would otherwise cost a drawing each that no one can see.
//   - A waiting widget marks what it shows differently from the screen only
//     when the window is drawn, so a change that was undone meanwhile (a bar
//     full at the end of one file and again at the end of the next) draws
//     nothing. A window's caption waits likewise: under X each one is a
//     request to the display server.
//   - Whenever a window loop runs, it draws what waits.
// A window without a pacer draws each change before DrawChange returns.

// What a widget does when its window is drawn: mark (QWidget::update) the
// parts that differ from what is on the screen.
class PacedChanges {
public:
    virtual void MarkChanges() = 0;

protected:
    ~PacedChanges() = default;
};

class FramePacer : public QObject {
    Q_OBJECT
public:
    // Paces `window` (a top-level window) for as long as both live.
    explicit FramePacer(QWidget* window);
    ~FramePacer() override;

    // The pacer of the window that holds `widget`, or null.
    static FramePacer* Of(const QWidget* widget);
    // Every paced window's waiting changes drawn now: a modal window is about
    // to open.
    static void DrawAllWaiting();

    // `widget` (whose MarkChanges is `changes`) has changed.
    void Changed(QWidget* widget, PacedChanges* changes);
    // Draws what waits, if anything does.
    void DrawWaiting();
    // The whole window was just drawn: nothing waits, the frame starts now.
    void Restart();
    // How many times the window was drawn through the pacer.
    int Draws() const { return draws_; }
    // One display frame of the window's screen.
    qint64 FrameNanoseconds() const;

    // The clock of every pacer: nanoseconds on a monotonic base. The system's
    // steady clock, unless a test sets one that it moves itself; null sets
    // the system's again.
    using Clock = qint64 (*)();
    static void SetClock(Clock clock);

protected:
    bool event(QEvent* event) override;

private:
    void Draw();

    struct Waiting {
        QPointer<QWidget> widget;
        PacedChanges* changes;
    };

    QWidget* window_;
    QList<Waiting> waiting_;
    qint64 nextFrame_ = 0; // nanoseconds on the pacers' clock
    bool posted_ = false;  // a request to draw what waits is queued for the window loop
    int draws_ = 0;
};

// `widget` has changed: drawn at the pace of its window.
void DrawChange(QWidget* widget, PacedChanges* changes);

} // namespace kestrava
