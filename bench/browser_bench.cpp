// Browser windows: the time from a WebPages menu choice to the first finished
// load of a small page served on 127.0.0.1, for the first window of the run
// and for a second one, and the memory that each further window adds, counted
// over the whole process tree (the browser's own QtWebEngineProcess children
// included).
//
//   browser_bench workbench   the real main window and its menu entry
//   browser_bench floor       bare QWebEngineView windows on the same page
//
// Each run is one fresh process (the first window pays for starting the
// browser engine); bench/browser_bench.sh runs both several times and gives
// the ratios. Prints one line: first_ms second_ms rss_mb pss_mb, the last two
// per further window.
#include "browser/browser_engine.h"
#include "browser/frm_browser.h"
#include "browser/web_browser.h"
#include "forms/placement.h"
#include "frm_main.h"
#include "local_web_server.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace kestrava;

namespace {

constexpr int Windows = 6;        // windows opened in all; 2 to 6 give the memory figure
constexpr int SettleMs = 1500;    // after a load, before memory is read
constexpr int LoadLimitMs = 60000;

// The page server runs on a thread of its own, as a real server would answer
// whatever the window loop is doing.
class ServerThread : public QThread {
public:
    QString Address;

protected:
    void run() override
    {
        testing::LocalWebServer server;
        Address = server.Address(QStringLiteral("/one"));
        ready_.release();
        exec();
    }

public:
    void StartAndWait()
    {
        start();
        ready_.acquire();
    }

private:
    QSemaphore ready_;
};

struct Memory {
    double RssMb = 0;
    double PssMb = 0;
};

QList<qint64> ProcessTree(qint64 root)
{
    QList<qint64> tree{root};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (qsizetype at = 0; at < tree.size(); ++at) {
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            if (line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong() == tree[at])
                tree.append(pid);
        }
    }
    return tree;
}

// "Rss:" and "Pss:" of /proc/<pid>/smaps_rollup, in kB.
Memory TreeMemory()
{
    Memory total;
    for (qint64 pid : ProcessTree(QCoreApplication::applicationPid())) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.value(0) == "Rss:")
                total.RssMb += fields.value(1).toDouble() / 1024;
            else if (fields.value(0) == "Pss:")
                total.PssMb += fields.value(1).toDouble() / 1024;
        }
    }
    return total;
}

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `open`, which opens one window and returns its browser, and returns the
// milliseconds until that browser's first finished load (-1: none in time).
double TimeToFirstLoad(const std::function<QWebEngineView*()>& open)
{
    QEventLoop loop;
    QElapsedTimer clock;
    double finished = -1;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(LoadLimitMs);
    clock.start();
    QWebEngineView* view = open();
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&] {
        if (finished < 0)
            finished = clock.nsecsElapsed() / 1e6;
        loop.quit();
    });
    loop.exec();
    return finished;
}

} // namespace

int main(int argc, char** argv)
{
    const bool floor = argc > 1 && std::strcmp(argv[1], "floor") == 0;
    PrepareBrowserEngine();
    QApplication app(argc, argv);

    ServerThread server;
    server.StartAndWait();

    // The benchmark's own settings, never the user's.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    {
        const std::unique_ptr<QSettings> settings(OpenSettings());
        settings->setValue(QStringLiteral("WebPages/Page1Address"), server.Address);
    }

    std::unique_ptr<frmMain> main;
    std::vector<std::unique_ptr<QWebEngineView>> bare;
    std::function<QWebEngineView*()> open;
    if (floor) {
        open = [&] {
            bare.push_back(std::make_unique<QWebEngineView>());
            QWebEngineView* view = bare.back().get();
            view->resize(436, 254);
            view->show();
            view->load(QUrl(server.Address));
            return view;
        };
    } else {
        main = std::make_unique<frmMain>();
        main->Load();
        main->show();
        main->resize(1000, 800);
        QAction* entry = main->findChild<QAction*>(QStringLiteral("mnuViewPage1"));
        open = [&main, entry]() -> QWebEngineView* {
            entry->trigger();
            return qobject_cast<frmBrowser*>(main->MdiArea()->activeSubWindow()->widget())->brwWebBrowser;
        };
    }
    Wait(200);

    const double first = TimeToFirstLoad(open);
    Wait(SettleMs);
    const Memory one = TreeMemory();
    const double second = TimeToFirstLoad(open);
    for (int window = 3; window <= Windows; ++window)
        TimeToFirstLoad(open);
    Wait(SettleMs);
    const Memory all = TreeMemory();

    std::printf("%.1f %.1f %.1f %.1f\n", first, second, (all.RssMb - one.RssMb) / (Windows - 1),
                (all.PssMb - one.PssMb) / (Windows - 1));
    std::fflush(stdout);

    main.reset();
    bare.clear();
    server.quit();
    server.wait();
    return first < 0 || second < 0 ? 1 : 0;
}
