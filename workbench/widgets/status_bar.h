#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

namespace kestrava {

// The main window's status bar: "Status" stretched over the room the other
// two panels leave, then the date and the time, which it keeps current itself
// in the system's short formats.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    QLabel* Panel1 = nullptr;
    QLabel* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;

    void ShowClock();

private:
    QTimer* clock_ = nullptr;
};

} // namespace kestrava
