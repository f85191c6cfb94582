#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrava {

// The first window of every run; "Continue" is the only road to the main window.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    frmSplash();

    QPushButton* Command1 = nullptr;
    QLabel* lblVersion = nullptr;

public slots:
    void Command1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    bool continued_ = false;
};

} // namespace kestrava
