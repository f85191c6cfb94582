#include "module1.h"

#include "browser/browser_engine.h"
#include "frm_main.h"
#include "frm_splash.h"
#include "tools/frm_progress.h"

#include <QApplication>
#include <QTimer>

namespace kestrava {
namespace Module1 {

frmMain* MainForm = nullptr;

void Main()
{
    auto* splash = new frmSplash;
    splash->show();
    splash->repaint();

    MainForm = new frmMain;
    // The run ends with the main window, and with a splash that the window
    // system closed: the hidden progress window never keeps it going.
    QObject::connect(MainForm, &frmMain::Unloaded, [] { QCoreApplication::exit(0); });
    QObject::connect(splash, &frmSplash::ClosedWithoutContinue, [] { QCoreApplication::exit(0); });

    ProgressForm = new frmProgress;
    ProgressForm->show();
    ProgressForm->hide();
}

void EndRun()
{
    delete MainForm;
    MainForm = nullptr;
    delete ProgressForm;
    ProgressForm = nullptr;
}

} // namespace Module1

int RunWorkbench(int& argc, char** argv, const std::function<void()>& started,
                 const std::function<std::optional<int>()>& commandLine)
{
    PrepareBrowserEngine();
    QApplication app(argc, argv);
    if (commandLine)
        if (const std::optional<int> status = commandLine())
            return *status;
    // Only the main window (or a splash closed early) ends the run, never
    // whichever window happens to close last.
    app.setQuitOnLastWindowClosed(false);
    Module1::Main();
    if (started)
        QTimer::singleShot(0, started);
    const int status = app.exec();
    Module1::EndRun();
    return status;
}

} // namespace kestrava
