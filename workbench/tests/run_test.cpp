// The whole run in a child process: start-up, "Continue", shut-down.
#include "frm_main.h"
#include "frm_splash.h"
#include "module1.h"
#include "tests/test_support.h"
#include "tools/frm_progress.h"

#include <QMdiArea>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <cstring>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

frmSplash* FindSplash()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<frmSplash*>(window); splash && splash->isVisible())
            return splash;
    return nullptr;
}

QStringList VisibleWindows()
{
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            names << window->objectName();
    names.sort();
    return names;
}

// The child's part: the real start-up and window loop, driven as a user would.
int RunChild(int argc, char** argv, const QString& mode)
{
    // Points native user-scope settings at the directory the parent passes in
    // KESTRAVA_TEST_SETTINGS, so what the child saves lands under the temporary directory that the
    // parent's Stored reads back.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("KESTRAVA_TEST_SETTINGS"));
    // The lambda runs inside RunWorkbench and copies mode. Exit codes 3 and 4 tell the parent
    // which state check failed, and 0 means every check passed.
    return RunWorkbench(argc, argv, [mode] {
        // Start-up leaves the splash as the only visible window, the main
        // window created but not loaded and the progress window hidden.
        if (VisibleWindows() != QStringList{QStringLiteral("frmSplash")} || !Module1::MainForm ||
            Module1::MainForm->Loaded() || !Module1::ProgressForm || Module1::ProgressForm->isVisible())
            QCoreApplication::exit(3);
        // In "splash-closed" mode the splash is closed as the window system would close it,
        // without Continue being pressed. The parent then expects exit code 0 and no stored
        // main-window position.
        if (mode == "splash-closed") {
            FindSplash()->close();
            return;
        }
        // Pressing Continue must leave the main window as the only visible window; any other set
        // of windows gives exit code 4.
        FindSplash()->Command1->click();
        if (VisibleWindows() != QStringList{QStringLiteral("frmMain")})
            QCoreApplication::exit(4);
        // Shows a child window in the main form and runs the progress window through one show and
        // hide, so the shut-down starts from a used session rather than a fresh one.
        auto* child = new QLabel(QStringLiteral("child"));
        Module1::MainForm->ShowChild(child);
        Module1::ProgressForm->ShowForBatch();
        Module1::ProgressForm->HideAfterBatch();
        // At 15 twips per pixel this position is saved as MainLeft 450 (30 × 15) and MainTop 675
        // (45 × 15), the values the parent checks.
        Module1::MainForm->move(30, 45);
        // The close runs from the event loop 50 ms later. "exit" goes through the File > Exit menu
        // action, and any other mode uses the window's close box.
        QTimer::singleShot(50, [mode] {
            if (mode == "exit")
                Module1::MainForm->findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
            else
                Module1::MainForm->close();
        });
    });
}

} // namespace

// Runs each case in a fresh copy of this executable, started with "--child", and checks both its
// exit code and the settings it left behind.
class RunTest : public QObject {
    Q_OBJECT
private:
    // One temporary directory serves every run of this object, so a run can see settings left by
    // an earlier one.
    QTemporaryDir settings_;

    // Returns the child's exit code. It returns -1 when the child runs past 30 s and is killed,
    // and -2 when the child ends abnormally, so neither case can pass as 0.
    int Run(const QString& mode)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRAVA_TEST_SETTINGS"), settings_.path());
        // XDG_CONFIG_HOME also points at the directory, so settings the child resolves through
        // that variable stay inside it too.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings_.path());
        child.setProcessEnvironment(environment);
        // The child's output and errors pass straight into the test's own log.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished();
            return -1;
        }
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
    }

    // Reads a key from the Settings group of the INI file under the temporary directory. A missing
    // file or key gives an empty string.
    QString Stored(const char* key)
    {
        QSettings settings(settings_.filePath(QStringLiteral("Kestrava/Kestrava.conf")), QSettings::IniFormat);
        return settings.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
    }

private slots:
    void processEndsWithTheMainWindow_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Exit") << "exit";
    }
    void processEndsWithTheMainWindow()
    {
        QFETCH(QString, mode);
        // Zero means the child passed every start-up check and its event loop ended normally.
        QCOMPARE(Run(mode), 0);
        QCOMPARE(Stored("MainLeft"), QStringLiteral("450"));
        QCOMPARE(Stored("MainTop"), QStringLiteral("675"));
        QCOMPARE(Stored("MainWidth"), QStringLiteral("6500"));
    }

    void splashClosedByTheWindowSystemEndsTheProgram()
    {
        // Removes the file first, so the position saved by the earlier test cannot make MainLeft
        // non-empty here.
        QFile::remove(settings_.filePath(QStringLiteral("Kestrava/Kestrava.conf")));
        QCOMPARE(Run(QStringLiteral("splash-closed")), 0);
        QVERIFY(Stored("MainLeft").isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Only exactly ["program", "--child", mode] selects the child path. Any other command line
    // runs the test runner.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        // The count of 1 lets the child's application see only the program name and not the test
        // arguments.
        int childArgc = 1;
        return RunChild(childArgc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    RunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "run_test.moc"
