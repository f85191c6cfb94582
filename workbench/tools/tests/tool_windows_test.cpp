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
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

using Opener = std::function<ToolWindow*()>;

template <class Form>
Opener Menu(void (frmMain::*menu)())
{
    return [menu]() -> ToolWindow* { return OpenTool<Form>(menu); };
}

template <class Form>
std::function<void()> Closer()
{
    return [] { CloseTool<Form>(); };
}

const QStringList DialogFaces{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"};

} // namespace

class ToolWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { EndWorkbench(); }
    void whatTheKitGives_data();
    void whatTheKitGives();

private:
    std::unique_ptr<FolderTree> tree_;
};

void ToolWindowsTest::initTestCase()
{
    // The sizes below are the designs' at 96 dots per inch, 15 twips a pixel.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
    tree_ = std::make_unique<FolderTree>(QStringList{"A/game", "B/out"}, "A/game");
    QVERIFY(tree_->IsValid());
    StartWorkbench();
}

void ToolWindowsTest::whatTheKitGives_data()
{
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

    ToolWindow* w = open();
    QVERIFY(w);
    const auto closeAfter = qScopeGuard(close);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->size(), clientSize);

    // A fixed-size child of the main window with a minimize box only, and its
    // picture as the icon; tiling leaves its size alone.
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), Module1::MainForm->MdiArea());
    QCOMPARE(frame->windowTitle(), w->windowTitle());
    const Qt::WindowFlags flags = frame->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(frame->minimumSize(), frame->maximumSize());
    QCOMPARE(frame->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    QCOMPARE(frame->windowIcon().pixmap(32, 32).toImage(), ToolIcon(picture).pixmap(32, 32).toImage());
    Module1::MainForm->mnuWindowTileVertical_Click();
    QCOMPARE(w->size(), clientSize);
    QCOMPARE(frame->size(), frame->minimumSize());

    // "START" is the default button, in the start buttons' look.
    QVERIFY(w->cmdconvert->isDefault());
    QCOMPARE(w->cmdconvert->text(), QString("START"));
    QCOMPARE(w->cmdconvert->font().family(), QString("Arial"));
    QCOMPARE(w->cmdconvert->font().pointSizeF(), 9.75);
    QVERIFY(w->cmdconvert->font().bold());

    // The form's font is the classic dialog font, and so is its headings'.
    QCOMPARE(w->font().families(), DialogFaces);
    QCOMPARE(w->font().pointSizeF(), 8.25);
    for (const QString& heading : headings) {
        const QLabel* found = nullptr;
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->text() == heading)
                found = label;
        QVERIFY2(found, qPrintable(heading));
        QCOMPARE(found->font().families(), DialogFaces);
        QCOMPARE(found->font().pointSizeF(), 12.0);
        QVERIFY(found->font().bold());
        QCOMPARE(found->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    }
}

QTEST_MAIN(ToolWindowsTest)
#include "tool_windows_test.moc"
