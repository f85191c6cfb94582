// The browser windows with the real Qt WebEngine browser, inside the real main
// window, on pages that a web server in this test serves on 127.0.0.1.
#include "browser/browser_engine.h"
#include "browser/frm_browser.h"
#include "browser/web_browser.h"
#include "browser/web_pages.h"
#include "frm_main.h"
#include "local_web_server.h"
#include "module1.h"
#include "tests/press_continue.h"
#include "tests/test_support.h"
#include "widgets/message_box.h"
#include "widgets/tool_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <cstring>
#include <memory>

#include <unistd.h>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// Long enough for a cold start of the browser's processes on a busy machine.
constexpr int LoadLimitMs = 30000;

// The toolbar's buttons in their designed order, the same as the form's Buttons table. Tests
// compare tbToolBar->Keys() with it and click buttons by these names.
const char* const Keys[] = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};

// Waits in short steps, as QTRY_ does. (QTest::qWaitFor hands the event loop
// its whole time-out at once, and the busy timer's ticks keep it from
// returning to the browser's own work for seconds.)
template <class Predicate>
bool WaitUntil(Predicate done, int limitMs = LoadLimitMs)
{
    // The predicate is checked before any wait, so a condition that already holds returns at once.
    // Otherwise each step runs the event loop for about 10 ms, and false comes only once more than
    // `limitMs` has passed.
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limitMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

void StoreWebPage(const QString& key, const QString& value)
{
    // sync writes the value out at once, so a settings object opened afterwards by the code under
    // test reads it.
    const auto settings = ProgramSettings();
    settings->setValue(QStringLiteral("WebPages/") + key, value);
    settings->sync();
}

QStringList StoredWebPageKeys()
{
    const auto settings = ProgramSettings();
    // After beginGroup, allKeys lists only the keys under WebPages. The settings test uses it to
    // show that reading stored nothing.
    settings->beginGroup(QStringLiteral("WebPages"));
    return settings->allKeys();
}

// The address box's text after typing `text` into it, as a user would.
void TypeAddress(frmBrowser* form, const QString& text)
{
    // The text is cleared and typed through key presses rather than setEditText, so every key
    // passes the form's event filter, where only code 13 navigates.
    form->cboAddress->setFocus();
    form->cboAddress->lineEdit()->selectAll();
    QTest::keyClick(form->cboAddress, Qt::Key_Delete);
    QTest::keyClicks(form->cboAddress, text);
}

void PressEnter(frmBrowser* form)
{
    // Return carries the text "\r", code 13, which cboAddress_KeyPress turns into
    // cboAddress_Click.
    QTest::keyClick(form->cboAddress, Qt::Key_Return);
}

void Click(frmBrowser* form, const char* key)
{
    // The click lands on the tool button itself, so it reaches tbToolBar_ButtonClick through
    // ToolBar's own ButtonClick signal.
    QWidget* button = form->tbToolBar->widgetForAction(form->tbToolBar->Button(QString::fromUtf8(key)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks the address list's entry in its drop-down, as a user would.
void PickListEntry(frmBrowser* form)
{
    form->cboAddress->showPopup();
    QAbstractItemView* list = form->cboAddress->view();
    // On failure QTRY_VERIFY returns from this function and marks the test failed.
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(0, 0));
    // Return in the open list picks the entry and makes the combo box emit activated. The form
    // connects that signal to cboAddress_Click, and activated is emitted even when the picked text
    // is already shown.
    QTest::keyClick(list, Qt::Key_Return);
}

QString Path(frmBrowser* form)
{
    // Only the path is compared, because the server's host and port differ from run to run.
    return form->brwWebBrowser->url().path();
}

// The browser's size in a window of so many pixels at 96 dots per inch: the
// margins take 100 twips of the width (7 pixels, rounded), the parts above
// and below it 1315 twips of the height (88 pixels).
int LessMargins(int pixels)
{
    // At 15 twips a pixel, the 2 * 50 twips of margin are 6.67 pixels, rounded to 7. For example,
    // a 436-pixel window gives a 429-pixel box and browser.
    return pixels - 7;
}
int BrowserHeightFor(int pixels)
{
    // Form_Resize subtracts the bars' bottom (36 + 45 = 81 pixels, 1215 twips) and 100 twips: 1315
    // / 15 = 87.67, rounded to 88. For example, 342 gives 254.
    return pixels - 88;
}

// The processes below `pid`, children first found first.
QList<qint64> Descendants(qint64 pid)
{
    // The tree below `pid` is walked breadth-first: each child found is queued so that its own
    // children are looked for. The /proc listing is taken once, so a process started after it is
    // not found.
    QList<qint64> found;
    QList<qint64> parents{pid};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    while (!parents.isEmpty()) {
        const qint64 parent = parents.takeFirst();
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 candidate = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(candidate));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
            const QByteArray line = stat.readAll();
            // After ") " the fields begin with the state, so field 1 is the parent's pid. For
            // example, "1234 (my app) S 1200 ..." gives "S", then "1200".
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.value(1).toLongLong() == parent) {
                found.append(candidate);
                parents.append(candidate);
            }
        }
    }
    return found;
}

// Notes the text of the last title bar that it draws, as a frame's style.
class TitleBarNotes : public QProxyStyle {
public:
    // Mutable, because drawComplexControl is const and still has to note the text.
    mutable QString drawn;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Only title bars are noted; every complex control is still drawn by the base style.
        if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option); bar && control == CC_TitleBar)
            drawn = bar->text;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

// The caption that the frame of `child` draws.
QString DrawnCaption(QMdiSubWindow* child)
{
    TitleBarNotes notes;
    child->setStyle(&notes);
    // grab renders the frame off screen, which makes it draw its title bar through the proxy
    // style.
    child->grab();
    // The style is reset before `notes` goes out of scope, so the frame never keeps a pointer to a
    // destroyed style.
    child->setStyle(nullptr);
    return notes.drawn;
}

// A process that has ended, or has ended and waits to be reaped.
bool Ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A stat file that cannot be opened means that no such process exists any longer.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The single character after ") " is the state. "Z" is a process that has ended but is not yet
    // reaped.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// The child's part of the tests that run the whole program: "pages" opens two
// browser windows and, once both pages are shown, prints the processes below
// it; "refused" notes the message that a WebPages entry shows instead. Both
// then close the main window by its close box.
int RunChild(int argc, char** argv, const QString& mode)
{
    // Points the native settings at the folder that RunProgram passes, where it wrote the child's
    // Kestrava.conf.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("KESTRAVA_TEST_SETTINGS"));
    return RunWorkbench(argc, argv, [mode] {
        testing::PressContinue();
        if (mode == QLatin1String("refused")) {
            // Prints each message text for the parent to read and answers Ok.
            SetMessageHook([](const MessageRequest& request) {
                std::printf("message %s\n", qPrintable(request.Text));
                return MessageAnswer::Ok;
            });
            Module1::MainForm->mnuViewPage1_Click();
            // The parent expects "windows 0": the refused entry opened no browser window.
            std::printf("windows %d\n", static_cast<int>(Module1::MainForm->MdiArea()->subWindowList().size()));
            std::fflush(stdout);
            Module1::MainForm->close();
            return;
        }
        Module1::MainForm->mnuViewPage1_Click();
        Module1::MainForm->mnuViewPage2_Click();
        // The poll timer is a child of the main form and goes with it. The elapsed timer is
        // deleted once both captions have shown.
        auto* poll = new QTimer(Module1::MainForm);
        auto* waited = new QElapsedTimer;
        waited->start();
        QObject::connect(poll, &QTimer::timeout, [poll, waited] {
            QStringList captions;
            for (QMdiSubWindow* child : Module1::MainForm->MdiArea()->subWindowList())
                captions << child->widget()->windowTitle();
            captions.sort();
            // The captions are sorted, so the order in which the two pages finish loading does not
            // matter.
            if (captions != QStringList{QStringLiteral("Page One"), QStringLiteral("Page Two")}) {
                if (waited->elapsed() > LoadLimitMs)
                    QCoreApplication::exit(5);
                return;
            }
            poll->stop();
            QStringList pids;
            // The processes are listed while both pages are shown, so the browser's helper
            // processes are running and are included.
            for (qint64 pid : Descendants(QCoreApplication::applicationPid()))
                pids << QString::number(pid);
            std::printf("descendants %s\n", qPrintable(pids.join(QLatin1Char(' '))));
            std::fflush(stdout);
            delete waited;
            // The parent then checks that every listed process has ended after this close.
            Module1::MainForm->close();
        });
        poll->start(20);
    });
}

} // namespace

// The server lives for the whole run, created in initTestCase. Each test gets a new main window
// from init and loses it in cleanup.
class FrmBrowserTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<LocalWebServer> server_;
    std::unique_ptr<frmMain> main_;

    frmBrowser* Open(int entry)
    {
        // The View menu's entry is triggered by its object name. The window it opened is taken to
        // be the active child, and null is returned when there is none, for callers to check with
        // QVERIFY.
        main_->findChild<QAction*>(QStringLiteral("mnuViewPage%1").arg(entry))->trigger();
        QMdiSubWindow* child = main_->MdiArea()->activeSubWindow();
        return child ? qobject_cast<frmBrowser*>(child->widget()) : nullptr;
    }

    // A window of entry 1 once its page, "/one", is shown and its timer has
    // seen the browser idle.
    frmBrowser* OpenPageOne()
    {
        frmBrowser* form = Open(1);
        // The timer stops only once Busy is false, after setting the caption, so a test that
        // starts from here starts with the form idle.
        if (form && !WaitUntil([form] {
                return form->windowTitle() == QLatin1String("Page One") && !form->timTimer->isActive();
            }))
            return nullptr;
        return form;
    }

private slots:
    void initTestCase()
    {
        UseTemporarySettings();
        // Every pixel count below assumes 15 twips a pixel.
        QVERIFY(AtDesignDpi());
        server_ = std::make_unique<LocalWebServer>();
        QVERIFY(server_->IsListening());
    }

    void init()
    {
        // Each test starts from the same four stored addresses, all on this test's server.
        ClearSettings();
        StoreWebPage(QStringLiteral("Page1Address"), server_->Address(QStringLiteral("/one")));
        StoreWebPage(QStringLiteral("Page2Address"), server_->Address(QStringLiteral("/two")));
        StoreWebPage(QStringLiteral("HomePage"), server_->Address(QStringLiteral("/home")));
        StoreWebPage(QStringLiteral("SearchPage"), server_->Address(QStringLiteral("/search")));
        main_ = std::make_unique<frmMain>();
        main_->Load();
        main_->show();
        // Room for a window of the designed size.
        main_->resize(1000, 800);
        // Key clicks need an active window to reach their widgets.
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    }

    void cleanup()
    {
        server_->ReleaseSlowAnswers();
        main_->close();
        // The main window and its browsers are destroyed before the next test's init builds new
        // ones.
        main_.reset();
    }

    void newWindowIsAsDesigned()
    {
        frmBrowser* form = Open(1);
        QVERIFY(form);
        // The spy is set up before the page loads, so the first title change it records is the
        // busy caption.
        QSignalSpy captions(form, &QWidget::windowTitleChanged);
        const QString start = server_->Address(QStringLiteral("/one"));

        // Right after the menu choice: no caption yet, the start address in the
        // box and as the list's one entry, the busy timer running.
        QCOMPARE(form->windowTitle(), QString());
        QCOMPARE(form->cboAddress->currentText(), start);
        QCOMPARE(form->cboAddress->count(), 1);
        QCOMPARE(form->cboAddress->itemText(0), start);
        QVERIFY(form->timTimer->isActive());
        // The form's 5 ms busy tick.
        QCOMPARE(form->timTimer->interval(), 5);

        QCOMPARE(form->objectName(), QStringLiteral("frmBrowser"));
        QCOMPARE(form->tbToolBar->Keys(), QStringList(std::begin(Keys), std::end(Keys)));
        for (const char* key : Keys) {
            QAction* button = form->tbToolBar->Button(QString::fromUtf8(key));
            QCOMPARE(button->toolTip(), QString::fromUtf8(key));
            auto* widget = qobject_cast<QToolButton*>(form->tbToolBar->widgetForAction(button));
            QCOMPARE(widget->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QCOMPARE(widget->size(), QSize(31, 30));
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->icon().availableSizes().value(0), QSize(24, 24));
        }
        QCOMPARE(form->lblAddress->text(), QStringLiteral("&Address:"));
        QCOMPARE(form->lblAddress->buddy(), form->cboAddress);
        QCOMPARE(form->picAddress->focusPolicy(), Qt::NoFocus);
        // At 15 twips a pixel: the bars 540 and 675 twips high, the label at
        // 45, 60, the box moved to 50, 330, the browser at 50, 1215.
        QCOMPARE(form->tbToolBar->geometry(), QRect(0, 0, form->width(), 36));
        QCOMPARE(form->picAddress->geometry(), QRect(0, 36, form->width(), 45));
        // The label's design is 45, 60, 3075 x 255 twips: 3075 / 15 = 205 and 255 / 15 = 17.
        QCOMPARE(form->lblAddress->geometry(), QRect(3, 4, 205, 17));
        // Form_Load moves the box to 50 twips across (3 pixels) and below the label: (4 + 17)
        // pixels = 315 twips, plus 15 makes 330 twips, which is 22 pixels.
        QCOMPARE(form->cboAddress->pos(), QPoint(3, 22));
        QCOMPARE(form->brwWebBrowser->pos(), QPoint(3, 81));
        // 6540 / 15 = 436 and 5130 / 15 = 342.
        QCOMPARE(form->size(), QSize(436, 342)); // the designed client area

        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page One"), LoadLimitMs);
        QTRY_VERIFY(!form->timTimer->isActive());
        QCOMPARE(form->windowTitle(), QStringLiteral("Page One"));
        // The first title change is "Working...", so the busy tick ran before the page's own
        // caption came.
        QCOMPARE(captions.first().first().toString(), QStringLiteral("Working..."));
        QCOMPARE(form->parentWidget()->windowTitle(), QStringLiteral("Page One"));
        QCOMPARE(form->cboAddress->count(), 1);

        // Tab: the address box, the buttons, then the page, and from the page
        // (once past its links) round to the address box again; the label's
        // access key puts the focus into the address box.
        form->cboAddress->setFocus();
        QTRY_VERIFY(form->cboAddress->hasFocus());
        QStringList order;
        // Seven Tabs from the address box: the six buttons, then the page.
        for (int n = 0; n < 7; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            order << (form->brwWebBrowser->isAncestorOf(focus) ? QStringLiteral("brwWebBrowser") : focus->objectName());
        }
        QCOMPARE(order, QStringList({"Back", "Forward", "Stop", "Refresh", "Home", "Search", "brwWebBrowser"}));
        form->brwWebBrowser->setFocus();
        // Alt+A is the label's access key from "&Address:", and the label's buddy takes the focus.
        QTest::keyClick(form, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(form->cboAddress->hasFocus());
    }

    void twoWindowsOfOneEntryAreIndependent()
    {
        frmBrowser* first = OpenPageOne();
        frmBrowser* second = OpenPageOne();
        QVERIFY(first && second && first != second);
        QCOMPARE(main_->MdiArea()->subWindowList().size(), 2);

        TypeAddress(first, server_->Address(QStringLiteral("/two")));
        PressEnter(first);
        // Only the window that navigated runs its timer.
        QVERIFY(first->timTimer->isActive());
        QVERIFY(!second->timTimer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Page Two"), LoadLimitMs);
        QCOMPARE(second->windowTitle(), QStringLiteral("Page One"));
        QCOMPARE(second->cboAddress->currentText(), server_->Address(QStringLiteral("/one")));
        QVERIFY(first->brwWebBrowser->history()->canGoBack());
        // Each window has a history of its own.
        QVERIFY(!second->brwWebBrowser->history()->canGoBack());

        // Tiled side by side, each lays itself out in its own size.
        main_->findChild<QAction*>(QStringLiteral("mnuWindowTileVertical"))->trigger();
        // Tiled vertically, the second window starts where the first ends.
        QCOMPARE(second->parentWidget()->x(), first->parentWidget()->width());
        for (frmBrowser* form : {first, second}) {
            QCOMPARE(form->parentWidget()->height(), main_->MdiArea()->viewport()->height());
            QCOMPARE(form->cboAddress->width(), LessMargins(form->width()));
            QCOMPARE(form->brwWebBrowser->size(),
                     QSize(LessMargins(form->width()), BrowserHeightFor(form->height())));
        }

        // Minimized and restored, the window lays itself out again.
        auto* frame = qobject_cast<QMdiSubWindow*>(second->parentWidget());
        frame->showMinimized();
        // The minimize is given time to take effect before the restore.
        QTest::qWait(50);
        frame->showNormal();
        // The resize after the restore makes a resize event with a new size, which lays the window
        // out again.
        frame->resize(frame->width() + 40, frame->height() + 30);
        QCOMPARE(second->brwWebBrowser->size(),
                 QSize(LessMargins(second->width()), BrowserHeightFor(second->height())));
        QCOMPARE(first->windowTitle(), QStringLiteral("Page Two"));
    }

    void enterNavigatesAndKeepsTheTypedText()
    {
        frmBrowser* form = OpenPageOne();
        QVERIFY(form);
        const QString typed = server_->Address(QStringLiteral("/two"));
        // Only the requests made after this point are counted.
        const int requests = server_->Requests(QStringLiteral("/two"));
        TypeAddress(form, typed);
        // Keys other than Enter only edit the text.
        QTest::qWait(50);
        QCOMPARE(server_->Requests(QStringLiteral("/two")), requests);
        // Typing alone never starts the timer, since only code 13 navigates.
        QVERIFY(!form->timTimer->isActive());

        PressEnter(form);
        QVERIFY(form->timTimer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page Two"), LoadLimitMs);
        QCOMPARE(Path(form), QStringLiteral("/two"));
        QCOMPARE(form->cboAddress->currentText(), typed);
        QCOMPARE(form->cboAddress->count(), 1);
        // The typed address stays in the box but is not added to the list, whose one entry is
        // still the starting address.
        QCOMPARE(form->cboAddress->itemText(0), server_->Address(QStringLiteral("/one")));
        QCOMPARE(server_->Requests(QStringLiteral("/two")), requests + 1);
    }

    void listEntryNavigatesAgainEachTime()
    {
        frmBrowser* form = OpenPageOne();
        QVERIFY(form);
        const QString start = server_->Address(QStringLiteral("/one"));
        TypeAddress(form, server_->Address(QStringLiteral("/two")));
        PressEnter(form);
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page Two"), LoadLimitMs);

        const int before = server_->Requests(QStringLiteral("/one"));
        PickListEntry(form);
        QCOMPARE(form->cboAddress->currentText(), start);
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page One"), LoadLimitMs);
        // Picking the entry fetches the page again.
        QTRY_COMPARE_WITH_TIMEOUT(server_->Requests(QStringLiteral("/one")), before + 1, LoadLimitMs);

        // Also when its page is already shown.
        PickListEntry(form);
        // activated is emitted even for the entry already shown, so a second request follows.
        QTRY_COMPARE_WITH_TIMEOUT(server_->Requests(QStringLiteral("/one")), before + 2, LoadLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!form->timTimer->isActive(), LoadLimitMs);
        QCOMPARE(form->windowTitle(), QStringLiteral("Page One"));
        QCOMPARE(form->cboAddress->count(), 1);
    }

    void followedLinkLeavesTheAddressBoxAndTheTimer()
    {
        frmBrowser* form = OpenPageOne();
        QVERIFY(form);
        QSignalSpy captions(form, &QWidget::windowTitleChanged);
        // A click inside the page navigates without the form, so the address box keeps its text
        // and no entry is added; the caption still follows by DownloadComplete.
        form->brwWebBrowser->page()->runJavaScript(QStringLiteral("document.getElementById('two').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page Two"), LoadLimitMs);
        QCOMPARE(form->cboAddress->currentText(), server_->Address(QStringLiteral("/one")));
        QCOMPARE(form->cboAddress->count(), 1);

        // A slow page the page itself went to: busy, but nobody shows it.
        form->brwWebBrowser->page()->runJavaScript(QStringLiteral("document.getElementById('one').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page One"), LoadLimitMs);
        form->brwWebBrowser->page()->runJavaScript(QStringLiteral("document.getElementById('slow').click()"));
        // Waits until the server holds the slow page's request open.
        QTRY_COMPARE_WITH_TIMEOUT(server_->OpenSlowAnswers(), 1, LoadLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(form->brwWebBrowser->Busy(), LoadLimitMs);
        // 100 ms is twenty 5 ms ticks, and the timer is still stopped, so "Working..." never
        // showed.
        QTest::qWait(100);
        QVERIFY(!form->timTimer->isActive());
        for (const QList<QVariant>& caption : std::as_const(captions))
            QVERIFY(caption.first().toString() != QLatin1String("Working..."));
    }

    void stopEndsASlowLoadAtOnce()
    {
        frmBrowser* form = OpenPageOne();
        QVERIFY(form);
        TypeAddress(form, server_->Address(QStringLiteral("/slow")));
        PressEnter(form);
        QTRY_COMPARE_WITH_TIMEOUT(server_->OpenSlowAnswers(), 1, LoadLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Working..."), LoadLimitMs);
        QTest::qWait(50);
        QCOMPARE(form->windowTitle(), QStringLiteral("Working...")); // for as long as it loads
        QVERIFY(form->timTimer->isActive());

        Click(form, "Stop");
        // Stop stops the timer within the click handler itself, so no wait is needed.
        QVERIFY(!form->timTimer->isActive());
        QVERIFY(form->windowTitle() != QLatin1String("Working..."));
        QCOMPARE(form->windowTitle(), form->brwWebBrowser->LocationName());
        QVERIFY(!form->brwWebBrowser->Busy());
        // The browser lets the page go; the caption never turns busy again.
        QTRY_COMPARE_WITH_TIMEOUT(server_->OpenSlowAnswers(), 0, LoadLimitMs);
        QTest::qWait(100);
        QVERIFY(form->windowTitle() != QLatin1String("Working..."));
        QVERIFY(!form->timTimer->isActive());
    }

    void buttonsNavigate_data()
    {
        QTest::addColumn<bool>("typedPageTwo"); // went on to "/two" by the address box first
        QTest::addColumn<QStringList>("before"); // buttons clicked first
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");

        // With no page before or after, Back and Forward stay on "/one".
        QTest::newRow("Back on the first page") << false << QStringList() << "Back" << "/one" << "Page One";
        QTest::newRow("Forward on the last page") << false << QStringList() << "Forward" << "/one" << "Page One";
        QTest::newRow("Back") << true << QStringList() << "Back" << "/one" << "Page One";
        QTest::newRow("Forward after Back") << true << QStringList{"Back"} << "Forward" << "/two" << "Page Two";
        QTest::newRow("Refresh") << false << QStringList() << "Refresh" << "/one" << "Page One";
        QTest::newRow("Home") << false << QStringList() << "Home" << "/home" << "Home Page";
        QTest::newRow("Search") << true << QStringList() << "Search" << "/search" << "Search Page";
    }
    void buttonsNavigate()
    {
        QFETCH(bool, typedPageTwo);
        QFETCH(QStringList, before);
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, caption);

        frmBrowser* form = OpenPageOne();
        QVERIFY(form);
        if (typedPageTwo) {
            TypeAddress(form, server_->Address(QStringLiteral("/two")));
            PressEnter(form);
            QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Page Two"), LoadLimitMs);
        }
        // The box's text is noted, to show that no button changes it.
        const QString text = form->cboAddress->currentText();
        for (const QString& first : std::as_const(before)) {
            Click(form, qPrintable(first));
            QTRY_VERIFY_WITH_TIMEOUT(!form->timTimer->isActive(), LoadLimitMs);
        }
        const int requests = server_->Requests(path);

        Click(form, qPrintable(button));
        // tbToolBar_ButtonClick starts the timer before it acts on the button.
        QVERIFY(form->timTimer->isActive()); // every button starts the timer
        QTRY_VERIFY_WITH_TIMEOUT(!form->timTimer->isActive(), LoadLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), caption, LoadLimitMs);
        QCOMPARE(Path(form), path);
        QCOMPARE(form->cboAddress->currentText(), text);
        QCOMPARE(form->cboAddress->count(), 1);
        QVERIFY(!QApplication::activeModalWidget());
        // Only Refresh, Home and Search are checked for a new request; Back and Forward are not
        // required to fetch again.
        if (button == QLatin1String("Refresh") || button == QLatin1String("Home") ||
            button == QLatin1String("Search"))
            QTRY_COMPARE_WITH_TIMEOUT(server_->Requests(path), requests + 1, LoadLimitMs);
    }

    void layoutFollowsTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("widthApplies");
        QTest::addColumn<bool>("heightApplies");

        QTest::newRow("designed") << QSize(436, 342) << true << true;
        QTest::newRow("larger") << QSize(900, 700) << true << true;
        // 7 pixels are 105 twips, leaving 5 for the width; 88 pixels are 1320 twips, leaving 1320
        // - 1215 - 100 = 5 for the height. Both are at least 0, so both apply.
        QTest::newRow("just the margins") << QSize(7, 88) << true << true;
        // 5 pixels are 75 twips, 75 - 100 < 0, so the width keeps its last value.
        QTest::newRow("narrower than the margins") << QSize(5, 400) << false << true;
        // 80 pixels are 1200 twips, 1200 - 1315 < 0, so the height keeps its last value.
        QTest::newRow("lower than the bars and margin") << QSize(600, 80) << true << false;
        QTest::newRow("smaller than both") << QSize(3, 20) << false << false;
    }
    void layoutFollowsTheSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, widthApplies);
        QFETCH(bool, heightApplies);

        frmBrowser form;
        // Without a frame around it, Form_Load shows the form on its own; with no StartingAddress
        // it navigates nowhere.
        form.Form_Load();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(600, 400);
        // 593 x 312, the values that a size which does not apply keeps.
        const QSize earlier(LessMargins(600), BrowserHeightFor(400));
        QCOMPARE(form.brwWebBrowser->size(), earlier);

        form.resize(size);
        QCOMPARE(form.size(), size);
        const int width = widthApplies ? LessMargins(size.width()) : earlier.width();
        const int height = heightApplies ? BrowserHeightFor(size.height()) : earlier.height();
        QCOMPARE(form.cboAddress->width(), width);
        QCOMPARE(form.brwWebBrowser->size(), QSize(width, height));
        QCOMPARE(form.tbToolBar->width(), size.width());
        QCOMPARE(form.picAddress->width(), size.width());
        // Nothing moves.
        QCOMPARE(form.cboAddress->pos(), QPoint(3, 22));
        QCOMPARE(form.brwWebBrowser->pos(), QPoint(3, 81));
        QCOMPARE(form.lblAddress->geometry(), QRect(3, 4, 205, 17));

        // Grown again, the layout applies again.
        form.resize(700, 500);
        QCOMPARE(form.cboAddress->width(), LessMargins(700));
        QCOMPARE(form.brwWebBrowser->size(), QSize(LessMargins(700), BrowserHeightFor(500)));
    }

    void emptyStartingAddressRequestsNothing()
    {
        const int requests = server_->AllRequests();
        auto* form = new frmBrowser;
        main_->ShowChild(form);
        form->Form_Load();
        QTest::qWait(200);
        // Only a starting address is added to the list, so the list stays empty.
        QCOMPARE(form->cboAddress->count(), 0);
        QVERIFY(!form->timTimer->isActive());
        QCOMPARE(form->windowTitle(), QString());
        QCOMPARE(server_->AllRequests(), requests);
        QVERIFY(form->brwWebBrowser->url().isEmpty());

        // Until the user navigates.
        TypeAddress(form, server_->Address(QStringLiteral("/untitled")));
        PressEnter(form);
        QVERIFY(form->timTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!form->timTimer->isActive(), LoadLimitMs);
        // A page without a title is named by its address.
        QVERIFY2(form->windowTitle().contains(QStringLiteral("/untitled")), qPrintable(form->windowTitle()));
        // Navigating by Enter adds nothing to the list.
        QCOMPARE(form->cboAddress->count(), 0);
    }

    // A page's title shows as it is in the caption that the frame draws and
    // in the Window menu, Qt's "[*]" and the "&" of an access key included.
    void captionShowsThePageTitleAsItIs()
    {
        StoreWebPage(QStringLiteral("Page1Address"), server_->Address(QStringLiteral("/marked")));
        frmBrowser* form = Open(1);
        QVERIFY(form);
        const QString title = QStringLiteral("Notes [*] & [*][*] drafts");
        QVERIFY(WaitUntil([form, &title] {
            return !form->timTimer->isActive() && form->brwWebBrowser->LocationName() == title;
        }));
        auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        QVERIFY(child);
        // A caption that Qt took for a "[*]" placeholder or an access key would draw differently
        // from the title.
        QCOMPARE(DrawnCaption(child), title);

        auto* menu = main_->findChild<QMenu*>(QStringLiteral("mnuWindow"));
        // The signal is emitted by hand, as the menu would emit it before showing.
        emit menu->aboutToShow();
        QAction* entry = main_->findChild<QAction*>(QStringLiteral("WindowList1"));
        QVERIFY(entry);
        // The "&" is doubled so that it shows as itself; "&1 " is the list's own access key.
        QCOMPARE(entry->text(), QStringLiteral("&1 Notes [*] && [*][*] drafts"));
    }

    void settingsGiveTheEntriesAndPages_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("nothing stored: the defaults") << false;
        QTest::newRow("stored values") << true;
    }
    void settingsGiveTheEntriesAndPages()
    {
        QFETCH(bool, stored);
        ClearSettings();
        const QStringList defaultCaptions{"Sundral Home", "Sundral Forums", "Brimfell Mod",
                                          "Skin Gallery", "Map Archive",    "Sundral Wiki"};
        const QStringList defaultHosts{"www", "forums", "brimfell", "skins", "maps", "wiki"};
        if (stored) {
            // Each entry gets a caption with an access key and an address on the server.
            for (int entry = 1; entry <= WebPageCount; ++entry) {
                StoreWebPage(WebPageCaptionKey(entry), QStringLiteral("Local &%1").arg(entry));
                StoreWebPage(WebPageAddressKey(entry), server_->Address(QStringLiteral("/page%1").arg(entry)));
            }
            StoreWebPage(QStringLiteral("HomePage"), server_->Address(QStringLiteral("/home")));
            StoreWebPage(QStringLiteral("SearchPage"), server_->Address(QStringLiteral("/search")));
        }

        frmMain form;
        for (int entry = 1; entry <= WebPageCount; ++entry) {
            const WebPage page = ReadWebPage(entry);
            const QString caption = stored ? QStringLiteral("Local &%1").arg(entry) : defaultCaptions[entry - 1];
            const QString address = stored ? server_->Address(QStringLiteral("/page%1").arg(entry))
                                           : QStringLiteral("https://%1.sundral.example/").arg(defaultHosts[entry - 1]);
            QCOMPARE(page.Caption, caption);
            QCOMPARE(page.Address, address);
            QCOMPARE(form.findChild<QAction*>(QStringLiteral("mnuViewPage%1").arg(entry))->text(), caption);
        }
        // With nothing stored, the home page is entry 1's address.
        QCOMPARE(HomePageAddress(), stored ? server_->Address(QStringLiteral("/home")) : ReadWebPage(1).Address);
        QCOMPARE(SearchPageAddress(), stored ? server_->Address(QStringLiteral("/search"))
                                             : QStringLiteral("https://wiki.sundral.example/Special:Search"));
        // Reading writes nothing.
        QCOMPARE(StoredWebPageKeys().size(), stored ? 2 * WebPageCount + 2 : 0);
    }

    void handWrittenValuesReadAsWritten()
    {
        ClearSettings();
        QFile file(ProgramSettings()->fileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[WebPages]\nPage3Caption=Maps, old and new\nPage3Address=  http://127.0.0.1:1/maps  \n"
                   "Page4Caption=\n");
        file.close();
        QCOMPARE(ReadWebPage(3).Caption, QStringLiteral("Maps, old and new"));
        // The spaces around the written address are trimmed off.
        QCOMPARE(ReadWebPage(3).Address, QStringLiteral("http://127.0.0.1:1/maps"));
        // A caption that is present but empty stays empty; it does not fall back to the default.
        QCOMPARE(ReadWebPage(4).Caption, QString()); // present, though empty
        // Entry 5 was not written, so it keeps its default caption.
        QCOMPARE(ReadWebPage(5).Caption, QStringLiteral("Map Archive"));
    }

    // The whole program in a child process, with settings of its own that
    // point entries 1 and 2 at this test's server; its output.
    QString RunProgram(const QString& mode, bool sandboxOff)
    {
        // The folder is removed when the function returns, after the child has ended.
        QTemporaryDir settings;
        if (!settings.isValid())
            return {};
        {
            // The inner scope ends the QSettings object, which writes the file before the child
            // starts.
            QSettings store(settings.filePath(QStringLiteral("Kestrava/Kestrava.conf")), QSettings::IniFormat);
            store.setValue(QStringLiteral("WebPages/Page1Address"), server_->Address(QStringLiteral("/one")));
            store.setValue(QStringLiteral("WebPages/Page2Address"), server_->Address(QStringLiteral("/two")));
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child reads this variable in RunChild to find its settings.
        environment.insert(QStringLiteral("KESTRAVA_TEST_SETTINGS"), settings.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        if (!sandboxOff)
            environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        // This same test program is started again, and main sends "--child" to RunChild with the
        // mode.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
        // This test's server answers the child's pages while the test waits.
        if (!WaitUntil([&] { return child.state() == QProcess::NotRunning; }, 2 * LoadLimitMs)) {
            child.kill();
            child.waitForFinished();
            return QStringLiteral("did not end");
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return QStringLiteral("ended with %1").arg(child.exitCode());
        // Only standard output is read; the child's errors go to a separate channel.
        return QString::fromLocal8Bit(child.readAllStandardOutput());
    }

    void closingTheMainWindowEndsEveryBrowserProcess()
    {
        const QString output = RunProgram(QStringLiteral("pages"), true);
        const qsizetype at = output.indexOf(QStringLiteral("descendants "));
        QVERIFY2(at >= 0, qPrintable(output));
        // 12 is the length of "descendants "; only the rest of that line is taken.
        const QStringList pids =
            output.mid(at + 12).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(!pids.isEmpty(), "the browser ran no process of its own");
        for (const QString& pid : pids)
            QTRY_VERIFY2_WITH_TIMEOUT(Ended(pid.toLongLong()), qPrintable(pid + " still runs"), 10000);
    }

    // As root with the sandbox on, the browser would end the whole program:
    // the entry says why instead, and the program goes on.
    void asRootWithTheSandboxOnAnEntryTellsWhy()
    {
        if (geteuid() != 0)
            QSKIP("the browser's sandbox runs for users other than root");
        const QString output = RunProgram(QStringLiteral("refused"), false);
        QVERIFY2(output.contains(QStringLiteral("message Web pages cannot be shown while Kestrava runs as root")),
                 qPrintable(output));
        // The refusal left the main window without a browser window.
        QVERIFY2(output.contains(QStringLiteral("windows 0")), qPrintable(output));
    }
};

int main(int argc, char** argv)
{
    // Called before any application object exists, in the child run and the test run alike.
    PrepareBrowserEngine();
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        // Only the program's name is passed on, so the workbench never sees "--child" and the
        // mode.
        int childArgc = 1;
        return RunChild(childArgc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    FrmBrowserTest test;
    // The full arguments reach QTest, so test functions and options can be named on the command
    // line.
    return QTest::qExec(&test, argc, argv);
}

#include "frm_browser_test.moc"
