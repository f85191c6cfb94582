// The main window: placement, menus, the window list and the arrangements.
#include "browser/web_pages.h"
#include "frm_about.h"
#include "frm_main.h"
#include "tests/test_support.h"
#include "widgets/status_bar.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// Searches all of the form's descendants by object name, so any menu entry can be triggered
// without opening its menu.
QAction* Entry(frmMain& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromUtf8(name));
}

// The label becomes the page inside an MDI child made by the form's ShowChild. The size is set on
// the child window rather than the label, so the Window menu's arrangements start from a known
// size.
QMdiSubWindow* AddChild(frmMain& form, const QString& title, QSize size = {200, 150})
{
    auto* page = new QLabel(title);
    page->setWindowTitle(title);
    QMdiSubWindow* child = form.ShowChild(page);
    child->resize(size);
    return child;
}

// Loads and shows the window as the splash's Continue does. Returns null when the window is never
// exposed, which each test turns into a failure with QVERIFY(form).
std::unique_ptr<frmMain> ShownMainForm()
{
    auto form = std::make_unique<frmMain>();
    form->Load();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// Children "A", "B" and "C" in a main window of 700 x 560 pixels, for the
// Window menu's arrangements.
QList<QMdiSubWindow*> ThreeChildren(frmMain& form)
{
    // The main window is sized first, so the three children are placed in an area of that final
    // size.
    form.resize(700, 560);
    QList<QMdiSubWindow*> children;
    for (const char* title : {"A", "B", "C"})
        children << AddChild(form, QString::fromUtf8(title));
    return children;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Settings go to a temporary store for the whole run.
    void initTestCase() { UseTemporarySettings(); }
    // Clearing before every test function lets each test read an empty StoredValue as "nothing
    // written yet".
    void init() { ClearSettings(); }

    void firstStartUsesTheDefaults()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        // 1000 and 6500 twips at 15 twips per pixel.
        QCOMPARE(form->frameGeometry(), QRect(67, 67, 433, 433));
        QCOMPARE(form->windowTitle(), QStringLiteral("Project1"));
        QVERIFY(StoredValue("MainLeft").isEmpty()); // nothing is written at start-up
        // Closing writes the placement. The expected 1000 below, rather than 67 × 15 = 1005, shows
        // that an unmoved window writes back the stored twips and not its rounded pixels.
        form->close();
        // A run that moved nothing keeps the stored values exactly.
        QCOMPARE(StoredValue("MainLeft"), QStringLiteral("1000"));
        QCOMPARE(StoredValue("MainTop"), QStringLiteral("1000"));
        QCOMPARE(StoredValue("MainWidth"), QStringLiteral("6500"));
        QCOMPARE(StoredValue("MainHeight"), QStringLiteral("6500"));
    }

    void placementIsRestoredAndSaved()
    {
        {
            auto form = ShownMainForm();
            QVERIFY(form);
            // The frame's extra size over the client area is taken off, so the frame itself ends
            // up 500 x 380, the size the stored twips are taken from.
            const QSize frame = form->frameGeometry().size() - form->size();
            form->move(40, 30);
            form->resize(QSize(500, 380) - frame);
            form->close();
        }
        // Each stored value is the frame's pixels times 15: 40 gives 600, 30 gives 450, 500 gives
        // 7500 and 380 gives 5700.
        QCOMPARE(StoredValue("MainLeft"), QStringLiteral("600"));
        QCOMPARE(StoredValue("MainTop"), QStringLiteral("450"));
        QCOMPARE(StoredValue("MainWidth"), QStringLiteral("7500"));
        QCOMPARE(StoredValue("MainHeight"), QStringLiteral("5700"));
        // A second window reads those values back to the same frame geometry.
        auto again = ShownMainForm();
        QVERIFY(again);
        QCOMPARE(again->frameGeometry(), QRect(40, 30, 500, 380));
    }

    // A placement inside the screen comes back exactly; one that lies off it
    // or is larger than it is moved and shrunk onto it, and saved as left.
    void placementOnTheScreen_data()
    {
        // The rows depend on the primary screen's available area, so the expected rectangles and
        // twips are computed from it rather than fixed.
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        auto twips = [](int pixels) { return QString::number(pixels * 15); };
        QTest::addColumn<QStringList>("stored"); // MainLeft, MainTop, MainWidth, MainHeight
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<QStringList>("saved");
        // 1500, 1500, 6000 and 4500 twips are 100, 100, 400 and 300 pixels, a placement small
        // enough to come back and be saved unchanged.
        const QStringList fits{"1500", "1500", "6000", "4500"};
        QTest::newRow("fits: as stored") << fits << QRect(100, 100, 400, 300) << fits;
        // Right of and below the screen at 2000, 1333.
        const QPoint corner = screen.bottomRight() + QPoint(1, 1) - QPoint(433, 433);
        // The window is pulled back until its bottom-right corner meets the screen's. On an area
        // ending at x = 1919, its left becomes 1920 − 433 = 1487, and it is saved as 1487 × 15 =
        // 22305.
        QTest::newRow("off every screen")
            << QStringList{"30000", "20000", "6500", "6500"} << QRect(corner, QSize(433, 433))
            << QStringList{twips(corner.x()), twips(corner.y()), "6500", "6500"};
        // 300 and 200 pixels larger than the available area. The window is shrunk to exactly that
        // area, placed at its corner, and the area's own twips are saved.
        const QStringList larger{"1500", "1500", twips(screen.width() + 300), twips(screen.height() + 200)};
        QTest::newRow("larger than the screen")
            << larger << screen
            << QStringList{twips(screen.left()), twips(screen.top()), twips(screen.width()), twips(screen.height())};
    }
    void placementOnTheScreen()
    {
        QFETCH(QStringList, stored);
        QFETCH(QRect, placed);
        QFETCH(QStringList, saved);
        const char* const keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
        // All four keys are written before the window is created, so the window reads this
        // placement rather than the defaults.
        for (int i = 0; i < 4; ++i)
            StoreValue(keys[i], stored[i]);
        {
            auto form = ShownMainForm();
            QVERIFY(form);
            // Retried until it holds, since the frame geometry can still settle after the window
            // is first exposed.
            QTRY_COMPARE(form->frameGeometry(), placed);
            form->close();
        }
        QStringList written;
        for (const char* key : keys)
            written.append(StoredValue(key));
        QCOMPARE(written, saved);
    }

    // The window is moved to 10, 10 and then minimized. Closing it keeps MainLeft at the 1500
    // stored before, not 10 × 15 = 150, and MainWidth stays unwritten.
    void closedMinimizedSavesNothing()
    {
        StoreValue("MainLeft", QStringLiteral("1500"));
        auto form = ShownMainForm();
        QVERIFY(form);
        form->move(10, 10);
        form->showMinimized();
        QTRY_VERIFY(form->isMinimized());
        form->close();
        QCOMPARE(StoredValue("MainLeft"), QStringLiteral("1500"));
        QVERIFY(StoredValue("MainWidth").isEmpty());
    }

    // The stored width and height are the screen's available size times 15, and the next window
    // opens normal at that same frame size.
    void closedMaximizedSavesMaximizedBoundsAndOpensNormal()
    {
        {
            auto form = ShownMainForm();
            QVERIFY(form);
            form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
            // Skipped where maximizing never brings the frame to the screen's available size,
            // since there would be no maximized bounds to save.
            if (!QTest::qWaitFor([&] { return form->frameGeometry().size() == form->screen()->availableGeometry().size(); }))
                QSKIP("this display has no window manager to maximize windows");
            form->close();
        }
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QCOMPARE(StoredValue("MainWidth"), QString::number(screen.width() * 15));
        QCOMPARE(StoredValue("MainHeight"), QString::number(screen.height() * 15));
        auto again = ShownMainForm();
        QVERIFY(again);
        QVERIFY(!again->isMaximized());
        QCOMPARE(again->frameGeometry().size(), screen.size());
    }

    // Each key falls back on its own. "left" takes 1000 (67 pixels), the valid 1500 gives 100, and
    // the empty width and the 1e99 height both take 6500 (433 pixels).
    void nonNumericValuesTakeTheirDefaults()
    {
        StoreValue("MainLeft", QStringLiteral("left"));
        StoreValue("MainTop", QStringLiteral("1500"));
        StoreValue("MainWidth", QString());
        StoreValue("MainHeight", QStringLiteral("1e99"));
        auto form = ShownMainForm();
        QVERIFY(form);
        QCOMPARE(form->frameGeometry(), QRect(67, 100, 433, 433));
    }

    void menusAreAsDesigned()
    {
        // Neither loaded nor shown: the menus already exist once the constructor has run.
        frmMain form;
        QStringList titles;
        for (QAction* title : form.menuBar()->actions())
            titles << title->objectName() + '=' + title->text();
        QCOMPARE(titles, QStringList({"mnuFile=&File", "mnuTools=&Tools", "mnuView=WebPages", "mnuWindow=&Window",
                                      "mnuHelp=&Help"}));

        QStringList unusual;
        // Lists a menu's entries as objectName=text, with a separator as "-". Every entry that is
        // disabled, hidden, checkable or has a shortcut is also collected into unusual.
        auto entries = [&](const char* menu) {
            QStringList list;
            for (QAction* entry : form.findChild<QMenu*>(QString::fromUtf8(menu))->actions()) {
                if (!entry->isEnabled() || !entry->isVisible() || entry->isCheckable() || !entry->shortcut().isEmpty())
                    unusual << entry->objectName();
                list << entry->objectName() + '=' + (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            }
            return list;
        };
        QCOMPARE(entries("mnuFile"), QStringList({"mnuFileExit=E&xit"}));
        QCOMPARE(entries("mnuTools"),
                 QStringList({"mnuToolspbmp2bmp=PBMP -> BMP", "mnuToolspba2bmp=PBA -> BMP",
                              "mnuToolsvolextract=VOL File Extractor", "mnupplextract=PPL Extract",
                              "mnuToolsmakeskin=ZozuDivu+"}));
        QStringList pages;
        // The View menu holds the captions of web pages 1 to 6 as read by ReadWebPage, with a
        // separator named mnuWindowBar1 after the first page.
        for (int n = 0; n < 6; ++n) {
            pages << QStringLiteral("mnuViewPage%1=%2").arg(n + 1).arg(ReadWebPage(n + 1).Caption);
            if (n == 0)
                pages << QStringLiteral("mnuWindowBar1=-");
        }
        QCOMPARE(entries("mnuView"), pages);
        QCOMPARE(entries("mnuWindow"),
                 QStringList({"mnuWindowNewWindow=&New Window", "mnuWindowBar0=-", "mnuWindowCascade=&Cascade",
                              "mnuWindowTileHorizontal=Tile &Horizontal", "mnuWindowTileVertical=Tile &Vertical",
                              "mnuWindowArrangeIcons=&Arrange Icons"}));
        // The trailing space is part of the expected About text.
        QCOMPARE(entries("mnuHelp"), QStringList({"mnuHelpAbout=&About "}));
        QCOMPARE(unusual, QStringList()); // all enabled and visible, no shortcut, no check mark
    }

    void statusBarHasItsThreePanels()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        StatusBar* bar = form->sbStatusBar();
        QCOMPARE(bar->objectName(), QStringLiteral("sbStatusBar"));
        QCOMPARE(bar->height(), 18); // 270 twips
        QCOMPARE(bar->Panel1->text(), QStringLiteral("Status"));
        const QLocale locale = QLocale::system();
        // Compared with QTRY, in the system locale's short format, since these panels are checked
        // against the clock only once the window is shown.
        QTRY_COMPARE(bar->Panel2->text(), locale.toString(QDate::currentDate(), QLocale::ShortFormat));
        QTRY_COMPARE(bar->Panel3->text(), locale.toString(QTime::currentTime(), QLocale::ShortFormat));
        // Left to right: the stretched "Status", then date, then time.
        QVERIFY(bar->Panel1->geometry().right() < bar->Panel2->geometry().left());
        QVERIFY(bar->Panel2->geometry().right() < bar->Panel3->geometry().left());
        QVERIFY(bar->Panel1->width() > bar->Panel2->width());
        QVERIFY(!form->windowIcon().isNull());
        QCOMPARE(form->windowIcon().availableSizes().value(0), QSize(32, 32));
    }

    void windowListActivatesAndRestoresTheChosenChild()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        QMdiSubWindow* first = AddChild(*form, QStringLiteral("First"));
        QMdiSubWindow* second = AddChild(*form, QStringLiteral("Second"));
        AddChild(*form, QStringLiteral("Third"));
        auto* menu = form->findChild<QMenu*>(QStringLiteral("mnuWindow"));
        // Emitting aboutToShow rebuilds the window list as opening the menu would. Its entries
        // follow a separator after Arrange Icons, numbered &1, &2 and so on in the order the
        // children were added.
        emit menu->aboutToShow();
        QList<QAction*> actions = menu->actions();
        // start is the index of the separator that opens the list, just after Arrange Icons.
        const qsizetype start = actions.indexOf(Entry(*form, "mnuWindowArrangeIcons")) + 1;
        QVERIFY(actions.at(start)->isSeparator());
        QStringList list;
        for (qsizetype i = start + 1; i < actions.size(); ++i)
            list << actions.at(i)->text() + (actions.at(i)->isChecked() ? "*" : "");
        QCOMPARE(list, QStringList({"&1 First", "&2 Second", "&3 Third*"})); // the active one checked

        // start + 1 is the list's first entry, "&1 First".
        actions.at(start + 1)->trigger();
        QCOMPARE(form->MdiArea()->activeSubWindow(), first);

        // Closing Second renumbers the list: Third becomes &2, and First, activated above, carries
        // the check.
        second->close();
        emit menu->aboutToShow();
        list.clear();
        actions = menu->actions();
        for (qsizetype i = start + 1; i < actions.size(); ++i)
            list << actions.at(i)->text() + (actions.at(i)->isChecked() ? "*" : "");
        QCOMPARE(list, QStringList({"&1 First*", "&2 Third"}));

        // A minimized child chosen from the list is restored to its place and size, and active.
        const QRect place = first->geometry();
        first->showMinimized();
        // Minimizing moves the child, so the equality after the restore shows that its normal
        // place and size came back.
        QVERIFY(first->geometry() != place);
        emit menu->aboutToShow();
        menu->actions().at(start + 1)->trigger();
        QVERIFY(!first->isMinimized());
        QCOMPARE(first->geometry(), place);
        QCOMPARE(form->MdiArea()->activeSubWindow(), first);

        // With no children left, the list and its separator go too, leaving Arrange Icons as the
        // last entry.
        form->MdiArea()->closeAllSubWindows();
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().last(), Entry(*form, "mnuWindowArrangeIcons"));
    }

    void cascade()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        const QList<QMdiSubWindow*> children = ThreeChildren(*form);
        // A is maximized and B made active before cascading, so the cascade must both un-maximize
        // and reorder.
        children[2]->setFixedSize(150, 120); // a window of fixed size keeps it
        children[0]->showMaximized();
        form->MdiArea()->setActiveSubWindow(children[1]);
        Entry(*form, "mnuWindowCascade")->trigger();
        // Bottom to top: C, A, then the active B on top at the last step.
        const QList<QMdiSubWindow*> order = form->MdiArea()->subWindowList(QMdiArea::StackingOrder);
        QCOMPARE(order, QList<QMdiSubWindow*>({children[2], children[0], children[1]}));
        const QRect room = form->MdiArea()->viewport()->rect();
        // The step is read from B, the third window at 2 × step, rather than assumed; it must be
        // positive for the positions to mean anything.
        const int step = children[1]->y() / 2;
        QVERIFY(step > 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(order[i]->pos(), QPoint(i * step, i * step));
            QVERIFY(room.contains(order[i]->geometry()));
        }
        QVERIFY(!children[0]->isMaximized());
        // A, second in the cascade, fills the area less two steps. With a 690 x 500 viewport and a
        // step of 20, that is 650 x 460.
        QCOMPARE(children[0]->size(), QSize(room.width() - 2 * step, room.height() - 2 * step));
        QCOMPARE(children[2]->size(), QSize(150, 120));
    }

    void tiles_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("Tile Horizontal: one above the other") << true;
        QTest::newRow("Tile Vertical: side by side") << false;
    }
    void tiles()
    {
        QFETCH(bool, horizontal);
        auto form = ShownMainForm();
        QVERIFY(form);
        const QList<QMdiSubWindow*> children = ThreeChildren(*form);
        // B starts maximized, so the tiling must also bring it back to a normal state.
        children[1]->showMaximized();
        Entry(*form, horizontal ? "mnuWindowTileHorizontal" : "mnuWindowTileVertical")->trigger();
        const QRect room = form->MdiArea()->viewport()->rect();
        // along follows the tiled edge. Each child must start just past the previous one, and the
        // last must end at the viewport's full height or width, so the three cover it with no gap
        // or overlap.
        int along = 0;
        for (QMdiSubWindow* child : children) {
            QVERIFY(!child->isMaximized());
            const QRect place = child->geometry();
            if (horizontal) {
                QCOMPARE(place.left(), 0);
                QCOMPARE(place.width(), room.width());
                QCOMPARE(place.top(), along);
                along = place.bottom() + 1;
            } else {
                QCOMPARE(place.top(), 0);
                QCOMPARE(place.height(), room.height());
                QCOMPARE(place.left(), along);
                along = place.right() + 1;
            }
        }
        QCOMPARE(along, horizontal ? room.height() : room.width());
    }

    void arrangeIconsLinesUpTheMinimized()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        form->resize(700, 560);
        QMdiSubWindow* a = AddChild(*form, QStringLiteral("A"));
        QMdiSubWindow* b = AddChild(*form, QStringLiteral("B"));
        QMdiSubWindow* c = AddChild(*form, QStringLiteral("C"));
        // B is left normal at a known place, to show that Arrange Icons moves only minimized
        // windows.
        b->move(120, 40);
        a->showMinimized();
        c->showMinimized();
        // The minimized A and C are scattered after minimizing. Arrange Icons must line them up
        // along the viewport's bottom, A at the left edge and C just right of it.
        a->move(300, 10);
        c->move(50, 200);
        Entry(*form, "mnuWindowArrangeIcons")->trigger();
        const QRect room = form->MdiArea()->viewport()->rect();
        QCOMPARE(a->geometry().left(), 0);
        QCOMPARE(a->geometry().bottom(), room.bottom());
        QCOMPARE(c->geometry().left(), a->geometry().right() + 1);
        QCOMPARE(c->geometry().bottom(), room.bottom());
        QCOMPARE(b->pos(), QPoint(120, 40)); // a normal window stays where it is
    }

    void aboutIsShownModalOverTheMainWindow()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        // Shown twice, to check that each showing is a full-size modal owned by the main window
        // and gone once OK is pressed.
        for (int showing = 0; showing < 2; ++showing) {
            QRect seen;
            QWidget* owner = nullptr;
            // The handler inspects the dialog and presses OK; *answered is checked after the
            // trigger returns.
            auto answered = WhenModal([&](QWidget* modal) {
                auto* about = qobject_cast<frmAbout*>(modal);
                QVERIFY(about);
                owner = about->parentWidget();
                seen = about->geometry();
                about->cmdOK->click();
            });
            Entry(*form, "mnuHelpAbout")->trigger();
            QVERIFY(*answered);
            QCOMPARE(owner, form.get());
            QCOMPARE(seen.size(), QSize(656, 482)); // full size every time
            // No frmAbout is left among the form's children after OK, so the second pass sees a
            // new dialog.
            QVERIFY(form->findChildren<frmAbout*>().isEmpty());
        }
    }

    void entriesWithoutAWindowYetChangeNothing()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        const auto windowsBefore = QApplication::topLevelWidgets().size();
        // Triggered with no page open, New Window must add no MDI child and no top-level window,
        // and must leave the title as it was.
        for (const char* name : {"mnuWindowNewWindow"})
            Entry(*form, name)->trigger();
        QVERIFY(form->MdiArea()->subWindowList().isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
        QCOMPARE(form->windowTitle(), QStringLiteral("Project1"));
    }

    void exitClosesChildrenThenSaves()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        QPointer<QMdiSubWindow> child = AddChild(*form, QStringLiteral("A"));
        form->move(90, 60);
        // Exit closes the children first and then saves the placement: 90 × 15 = 1350 and 60 × 15
        // = 900.
        Entry(*form, "mnuFileExit")->trigger();
        QVERIFY(!form->isVisible());
        // The QPointer is null if closing deleted the child, so a deleted child and a hidden one
        // both pass.
        QVERIFY(!child || child->isHidden());
        QCOMPARE(StoredValue("MainLeft"), QStringLiteral("1350"));
        QCOMPARE(StoredValue("MainTop"), QStringLiteral("900"));
    }

    void aChildThatRefusesToCloseKeepsTheMainWindowOpen()
    {
        auto form = ShownMainForm();
        QVERIFY(form);
        QMdiSubWindow* child = AddChild(*form, QStringLiteral("Busy"));
        // Returns true with the Close event ignored, so the child stays open; all other events
        // pass on.
        struct Refuse : QObject {
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() != QEvent::Close)
                    return false;
                event->ignore();
                return true;
            }
        } refuse;
        child->installEventFilter(&refuse);
        // The child that stays open stops the main window's close: the window stays visible and
        // nothing is saved.
        form->close();
        QVERIFY(form->isVisible());
        QVERIFY(StoredValue("MainLeft").isEmpty());
        child->removeEventFilter(&refuse);
    }
};

// QTEST_MAIN creates a full QApplication, which these windows need, unlike the command-line test's
// GUI-less main.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
