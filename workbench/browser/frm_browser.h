#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QTimer;

namespace kestrava {

class ToolBar;
class WebBrowser;

// A web-page window: a sizable child of the main window with its own browser,
// history, address box, caption and busy timer. Every WebPages entry makes a
// new one; nothing else opens, reads or changes it, and it keeps nothing after
// it closes.
class frmBrowser : public QWidget {
    Q_OBJECT

public:
    frmBrowser();

    // Set by the creator before the load, read once by Form_Load.
    QString StartingAddress;

    ToolBar* tbToolBar = nullptr;
    QWidget* picAddress = nullptr;
    QLabel* lblAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    WebBrowser* brwWebBrowser = nullptr;
    QTimer* timTimer = nullptr;

    // The designed client area.
    QSize sizeHint() const override;

public slots:
    void Form_Load();
    void Form_Resize();
    void brwWebBrowser_DownloadComplete();
    void cboAddress_Click();
    void cboAddress_KeyPress(int KeyAscii);
    void timTimer_Timer();
    void tbToolBar_ButtonClick(const QString& Button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kestrava
