#pragma once

#include <QObject>
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace kestrava {

// The frames that the main window puts around the forms that are not sizable.
enum class ChildFrame {
    Fixed,      // tool windows: fixed single border, minimize box, no maximize box
    ToolWindow, // the image preview: small caption, close box only, not sizable
};

// Gives `form`'s child window in the main window the frame of the design, as
// soon as the form is put into one and whenever it is shown, and keeps that
// child window at the form's size (arranging the windows moves it but cannot
// resize it). The keeper belongs to the form.
class ChildFrameKeeper : public QObject {
    Q_OBJECT
public:
    ChildFrameKeeper(QWidget* form, ChildFrame frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QWidget* form_;
    ChildFrame frame_;
    QPointer<QMdiSubWindow> framedBy_;
};

} // namespace kestrava
