#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kestrava {

// The About window: loaded anew for every showing, it closes itself by
// shrinking away when "OK" is pressed (Enter and Esc press it too).
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;

    // Steps the closing animation has taken, and how often the window was unloaded.
    int StepsTaken() const { return steps_; }
    int TimesUnloaded() const { return unloads_; }

public slots:
    void cmdOK_Click();
    void reject() override;

private:
    void Form_Load();
    void Unload();

    bool closing_ = false;
    int steps_ = 0;
    int unloads_ = 0;
};

} // namespace kestrava
