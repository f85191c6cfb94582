// What the kit gives each of the five tool windows, asserted once over all of
// them, inside the real main window: the design name, the client size, the
// picture, the frame, the default button and the fonts.
#include "tools/tests/tool_window_fixture.h"

#include "art/tool_icons.h"
#include "tools/frm_bmp2pbmp.h"
#include "tools/frm_pba2bmp.h"
#include "tools/frm_pbmp2bmp.h"
#include "tools/frm_pplextract.h"
#include "tools/frm_volextract.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

using Opener = std::function<ToolWindow*()>;

// Wraps a main-window menu handler in an Opener that calls OpenTool for Form with that handler, so
// a data row can say how its window opens without opening it while the rows are being built.
template <class Form>
Opener Menu(void (frmMain::*menu)())
{
    return [menu]() -> ToolWindow* { return OpenTool<Form>(menu); };
}

// Returns a callable that runs CloseTool for Form; the tests hand it to a scope guard, so the
// window closes even when a check fails and the test returns early.
template <class Form>
std::function<void()> Closer()
{
    return [] { CloseTool<Form>(); };
}

// The whole family list, in order, that the form's font and each heading's font must carry, since
// the comparisons are on the list itself.
const QStringList DialogFaces{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"};

} // namespace

// One test case covers all five tool windows: initTestCase runs once before the data-driven slots
// and cleanupTestCase ends the workbench after the last row.
class ToolWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { EndWorkbench(); }
    void whatTheKitGives_data();
    void whatTheKitGives();
    void designedPlaces_data();
    void designedPlaces();

private:
    // Held by the test object, so the folder tree made in initTestCase stays alive while every row
    // runs.
    std::unique_ptr<FolderTree> tree_;
};

void ToolWindowsTest::initTestCase()
{
    // The expected sizes in the rows are exact pixels, so the case stops at once unless the design
    // DPI is in force.
    QVERIFY(AtDesignDpi());
    tree_ = std::make_unique<FolderTree>(QStringList{"A/game", "B/out"}, "A/game");
    QVERIFY(tree_->IsValid());
    // The workbench starts only after the DPI and the folder tree have passed their checks.
    StartWorkbench();
}

void ToolWindowsTest::whatTheKitGives_data()
{
    // Each row pairs how to open and close one window with what it must show: its design name, its
    // client size in pixels, its picture and the label texts that must look like headings.
    QTest::addColumn<Opener>("open");
    QTest::addColumn<std::function<void()>>("close");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<ToolPicture>("picture");
    QTest::addColumn<QStringList>("headings");

    QTest::newRow("PBMP -> BMP") << Menu<frmpbmp2bmp>(&frmMain::mnuToolspbmp2bmp_Click) << Closer<frmpbmp2bmp>()
                                 << "frmpbmp2bmp" << QSize(665, 461) << ToolPicture::Images
                                 << QStringList{"Files to Convert"};
    QTest::newRow("PBA -> BMP") << Menu<frmpba2bmp>(&frmMain::mnuToolspba2bmp_Click) << Closer<frmpba2bmp>()
                                << "frmpba2bmp" << QSize(667, 458) << ToolPicture::Files
                                << QStringList{"Files to Convert"};
    QTest::newRow("VOL File Extractor") << Menu<frmvolextract>(&frmMain::mnuToolsvolextract_Click)
                                        << Closer<frmvolextract>() << "frmvolextract" << QSize(665, 460)
                                        << ToolPicture::Images << QStringList{"Files to Extract"};
    QTest::newRow("PPL Extract") << Menu<frmpplextract>(&frmMain::mnupplextract_Click) << Closer<frmpplextract>()
                                 << "frmpplextract" << QSize(667, 458) << ToolPicture::Files
                                 << QStringList{"PPL file Extractor"};
    // The make-skin menu opens frmbmp2pbmp, the only window here with three headings.
    QTest::newRow("ZozuDivu+") << Menu<frmbmp2pbmp>(&frmMain::mnuToolsmakeskin_Click) << Closer<frmbmp2pbmp>()
                               << "frmbmp2pbmp" << QSize(666, 460) << ToolPicture::Files
                               << QStringList{"Files to Convert", "Conversion Options", "Output Folder"};
}

void ToolWindowsTest::whatTheKitGives()
{
    QFETCH(Opener, open);
    QFETCH(std::function<void()>, close);
    QFETCH(QString, name);
    QFETCH(QSize, clientSize);
    QFETCH(ToolPicture, picture);
    QFETCH(QStringList, headings);

    // The guard is made only after the null check, so a window that failed to open is never
    // closed.
    ToolWindow* w = open();
    QVERIFY(w);
    const auto closeAfter = qScopeGuard(close);
    QCOMPARE(w->objectName(), name);
    // The size checked is the form's own widget, not the frame around it.
    QCOMPARE(w->size(), clientSize);

    // A fixed-size child of the main window with a minimize box only, and its
    // picture as the icon; tiling leaves its size alone.
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    // The form must be wrapped in a QMdiSubWindow of the main window's MDI area, and the frame
    // takes the form's title.
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), Module1::MainForm->MdiArea());
    QCOMPARE(frame->windowTitle(), w->windowTitle());
    const Qt::WindowFlags flags = frame->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    // Equal minimum and maximum sizes are what keep the frame from being resized.
    QCOMPARE(frame->minimumSize(), frame->maximumSize());
    QCOMPARE(frame->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    // The icon is compared pixel by pixel at 32 by 32 against ToolIcon of the row's picture.
    QCOMPARE(frame->windowIcon().pixmap(32, 32).toImage(), ToolIcon(picture).pixmap(32, 32).toImage());
    // Vertical tiling resizes any resizable child, so both sizes are checked again after it.
    Module1::MainForm->mnuWindowTileVertical_Click();
    QCOMPARE(w->size(), clientSize);
    QCOMPARE(frame->size(), frame->minimumSize());

    // "START" is the default button, in the start buttons' look.
    QVERIFY(w->cmdconvert->isDefault());
    QCOMPARE(w->cmdconvert->text(), QString("START"));
    // Arial, 9.75 points and bold are the values of StartButtonLook in form_table.h.
    QCOMPARE(w->cmdconvert->font().family(), QString("Arial"));
    QCOMPARE(w->cmdconvert->font().pointSizeF(), 9.75);
    QVERIFY(w->cmdconvert->font().bold());

    // The form's font is the classic dialog font, and so is its headings'.
    QCOMPARE(w->font().families(), DialogFaces);
    QCOMPARE(w->font().pointSizeF(), 8.25);
    // Each heading is found by its text among all the form's labels; if several labels share that
    // text, the last one found is the one checked.
    for (const QString& heading : headings) {
        const QLabel* found = nullptr;
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->text() == heading)
                found = label;
        // QVERIFY2 puts the missing heading's text in the failure message.
        QVERIFY2(found, qPrintable(heading));
        QCOMPARE(found->font().families(), DialogFaces);
        // Twelve points, bold and centred at the top, as HeadingLook gives them.
        QCOMPARE(found->font().pointSizeF(), 12.0);
        QVERIFY(found->font().bold());
        QCOMPARE(found->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    }
}

void ToolWindowsTest::designedPlaces_data()
{
    // Each row checks one control's geometry against its designed place, in pixels.
    QTest::addColumn<Opener>("open");
    QTest::addColumn<std::function<void()>>("close");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");

    // The designs' twips at 15 a pixel: left, top, width, height.
    const auto pbmp = [] { return Menu<frmpbmp2bmp>(&frmMain::mnuToolspbmp2bmp_Click); };
    // The lambdas only shorten the rows; every call makes a new Opener.
    const auto pba = [] { return Menu<frmpba2bmp>(&frmMain::mnuToolspba2bmp_Click); };
    const auto ppl = [] { return Menu<frmpplextract>(&frmMain::mnupplextract_Click); };
    const auto vol = [] { return Menu<frmvolextract>(&frmMain::mnuToolsvolextract_Click); };
    // At 15 twips a pixel, File1's place of 232, 72, 201, 370 stands for 3480, 1080, 3015 and 5550
    // twips.
    QTest::newRow("PBMP -> BMP File1") << pbmp() << Closer<frmpbmp2bmp>() << "File1" << QRect(232, 72, 201, 370);
    QTest::newRow("PBMP -> BMP Check1") << pbmp() << Closer<frmpbmp2bmp>() << "Check1" << QRect(464, 366, 17, 17);
    QTest::newRow("PBA -> BMP Label7") << pba() << Closer<frmpba2bmp>() << "Label7" << QRect(456, 432, 97, 17);
    QTest::newRow("PBA -> BMP START") << pba() << Closer<frmpba2bmp>() << "cmdconvert" << QRect(464, 352, 81, 28);
    QTest::newRow("PPL Extract Dir1") << ppl() << Closer<frmpplextract>() << "Dir1" << QRect(8, 21, 193, 306);
    // The one heading's frame runs across the window.
    QTest::newRow("PPL Extract Frame4") << ppl() << Closer<frmpplextract>() << "Frame4" << QRect(7, 0, 651, 49);
    QTest::newRow("VOL File Extractor List1") << vol() << Closer<frmvolextract>() << "List1" << QRect(8, 16, 193, 212);
    QTest::newRow("VOL File Extractor Command4")
        << vol() << Closer<frmvolextract>() << "Command4" << QRect(182, 35, 25, 17);
}

void ToolWindowsTest::designedPlaces()
{
    QFETCH(Opener, open);
    QFETCH(std::function<void()>, close);
    QFETCH(QString, control);
    QFETCH(QRect, place);

    ToolWindow* w = open();
    QVERIFY(w);
    const auto closeAfter = qScopeGuard(close);
    // findChild searches recursively, so a control inside a frame is found too; its geometry is
    // then relative to that frame, not to the form.
    const auto* widget = w->findChild<QWidget*>(control);
    QVERIFY(widget);
    // The rectangles must match exactly, with no tolerance for rounding.
    QCOMPARE(widget->geometry(), place);
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_test.moc"
