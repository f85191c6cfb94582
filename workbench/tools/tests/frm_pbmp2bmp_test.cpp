// "PBMP -> BMP Conversion" inside the real main window, on a temporary tree of
// folders that stand in for drives.
#include "tools/tests/tool_window_fixture.h"

#include "controls/dir_list_box.h"
#include "controls/drive_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "tests/test_support.h"
#include "tools/frm_pbmp2bmp.h"
#include "tools/frm_progress.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// A Rorazor Erivud of 5 x 3 pixels (pad bytes in every row), palette 0: no
// such palette file exists, so it is coloured by grey.
testfiles::PbmpImage Image(int seed)
{
    testfiles::PbmpImage image;
    image.width = 5;
    image.height = 3;
    image.rows = testfiles::PatternRows(5, 3, seed);
    return image;
}

// Notes whether the screen shows both bars and the caption as they stand when
// the progress window hides.
class LookAtHide : public QObject {
public:
    bool looked = false;
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        const auto* progress = static_cast<frmProgress*>(watched);
        looked = true;
        shown = ShownAsItStands(*progress->ProgressBar1) && ShownAsItStands(*progress->ProgressBar2) &&
                progress->windowHandle()->title() == progress->Caption();
        return false;
    }
};

ByteVector ExpectedBitmap(int seed)
{
    const auto image = Image(seed);
    return testfiles::ExpectedBitmap(image.width, image.height, testfiles::Stride(5) * 3, image.rows,
                                     testfiles::GreyRamp());
}

} // namespace

class Pbmp2BmpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StartWorkbench(); QVERIFY(Module1::MainForm->isVisible()); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void loadState();
    void closedAndOpenedAgain();
    void startRuleThroughFolderChanges();
    void markAllFiles();
    void batchOfThreeWithAnOrdinaryBitmap();
    void nothingSelected();
    void listedFileReplacedByAPipe();
    void progressIsDrawnInEveryBatch();
    void outputFolderIsSourceFolder();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void pathJoiningAtADriveRoot();

private:
    static frmpbmp2bmp* Open() { return OpenTool<frmpbmp2bmp>(&frmMain::mnuToolspbmp2bmp_Click); }
    void CloseWindow();
    void Select(const QStringList& names) { testing::Select(*window_->File1, names); }
    QString A(const QString& below = {}) const { return tree_->A(below); }
    QString B(const QString& below = {}) const { return tree_->B(below); }

    std::unique_ptr<FolderTree> tree_;
    std::unique_ptr<MessageAnswerer> listMessages_; // messages outside a batch
    QString driveA_;
    QString driveB_;
    frmpbmp2bmp* window_ = nullptr;
};

void Pbmp2BmpTest::init()
{
    tree_ = std::make_unique<FolderTree>(QStringList{"A/game/sub", "A/empty", "B/out"}, "A/game");
    QVERIFY(tree_->IsValid());
    driveA_ = tree_->DriveA();
    driveB_ = tree_->DriveB();
    // In list order: a PBMP, an ordinary bitmap, a PBMP; and files of no interest.
    QVERIFY(WriteBytes(A("game/a.bmp"), testfiles::PbmpBytes(Image(1))));
    QVERIFY(WriteBytes(A("game/B.BMP"), testfiles::BmpBytes({})));
    QVERIFY(WriteBytes(A("game/c.Bmp"), testfiles::PbmpBytes(Image(3))));
    QVERIFY(WriteBytes(A("game/notes.txt"), {'x'}));
    QVERIFY(WriteBytes(A("empty/notes.txt"), {'x'}));

    listMessages_ = std::make_unique<MessageAnswerer>();
    window_ = Open();
    QVERIFY(window_);
}

void Pbmp2BmpTest::cleanup()
{
    CloseWindow();
    listMessages_.reset();
    tree_.reset();
}

void Pbmp2BmpTest::CloseWindow()
{
    CloseTool<frmpbmp2bmp>();
    window_ = nullptr;
}

void Pbmp2BmpTest::loadState()
{
    frmpbmp2bmp& w = *window_;
    QCOMPARE(w.windowTitle(), QString("PBMP -> BMP Conversion"));

    // Both sides start at the process's current drive and folder.
    QCOMPARE(w.Drive1->Drive(), QDir::toNativeSeparators(driveA_));
    QCOMPARE(w.Drive2->Drive(), QDir::toNativeSeparators(driveA_));
    QCOMPARE(w.Dir1->Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(w.Dir2->Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(w.File1->Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(Listed(*w.File1), (QStringList{"a.bmp", "B.BMP", "c.Bmp"}));
    QCOMPARE(w.File1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(SelectedRows(*w.File1).isEmpty());
    QVERIFY(!w.Check1->isChecked());
    QCOMPARE(w.Label1->text(), QString("Mark All Files"));

    QVERIFY(w.cmdconvert->isEnabled());

    for (const char* name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7", "Frame9",
                             "Frame10", "Label4"})
        QVERIFY2(w.findChild<QWidget*>(name), name);

    // Tab order from Drive1 round to Drive1.
    QCOMPARE(TabOrder(&w, w.Drive1), (QStringList{"Drive1", "Dir1", "File1", "Drive2", "Dir2", "Check1", "cmdconvert"}));
    QVERIFY(listMessages_->shown.isEmpty());
}

void Pbmp2BmpTest::closedAndOpenedAgain()
{
    QCOMPARE(Open(), window_); // chosen again: the same window
    QCOMPARE(Module1::MainForm->MdiArea()->subWindowList().size(), 1);

    window_->Dir2->SetPath(B("out"));
    Select({"a.bmp"});
    {
        MessageAnswerer answerer;
        window_->cmdconvert->click();
    }
    QCOMPARE(frmpbmp2bmp::infile, QDir::toNativeSeparators(A("game/a.bmp")));
    QCOMPARE(frmpbmp2bmp::OutFile, QDir::toNativeSeparators(B("out/a.bmp")));
    window_->Dir1->SetPath(A("empty"));
    window_->Check1->setChecked(true);

    CloseWindow();
    QVERIFY(!ToolWindowInstance<frmpbmp2bmp>());
    QVERIFY(Module1::MainForm->MdiArea()->subWindowList().isEmpty());

    window_ = Open();
    QVERIFY(window_);
    QCOMPARE(window_->Dir1->Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(Listed(*window_->File1).size(), 3);
    QVERIFY(SelectedRows(*window_->File1).isEmpty());
    QVERIFY(!window_->Check1->isChecked());
    QVERIFY(window_->cmdconvert->isEnabled());
    QCOMPARE(frmpbmp2bmp::infile, QDir::toNativeSeparators(A("game/a.bmp")));
    QCOMPARE(frmpbmp2bmp::OutFile, QDir::toNativeSeparators(B("out/a.bmp")));
}

void Pbmp2BmpTest::startRuleThroughFolderChanges()
{
    frmpbmp2bmp& w = *window_;
    w.Dir1->SetPath(A("empty"));
    QVERIFY(Listed(*w.File1).isEmpty());
    QVERIFY(!w.cmdconvert->isEnabled());

    // The output side and the selection do not count.
    w.Drive2->SetDrive(driveB_);
    QCOMPARE(w.Dir2->Path(), QDir::toNativeSeparators(driveB_));
    w.Dir2->SetPath(A("game"));
    QVERIFY(!w.cmdconvert->isEnabled());

    w.Dir1->SetPath(A("game"));
    QCOMPARE(w.File1->Path(), QDir::toNativeSeparators(A("game")));
    QVERIFY(w.cmdconvert->isEnabled());
    w.Dir2->SetPath(B("out"));
    Select({});
    QVERIFY(w.cmdconvert->isEnabled());

    // Another source drive: the folder list moves to that drive's current
    // folder, the file list follows, "START" is evaluated again. Opening a
    // folder in a list (Dir2 opened B's "out") changes no drive's current
    // folder: B's is its root, as the process's current folder lies on A.
    QVERIFY(WriteBytes(B("d.bmp"), testfiles::PbmpBytes(Image(4))));
    w.Drive1->SetDrive(driveB_);
    QCOMPARE(w.Dir1->Path(), QDir::toNativeSeparators(driveB_));
    QCOMPARE(w.File1->Path(), QDir::toNativeSeparators(driveB_));
    QCOMPARE(Listed(*w.File1), QStringList{"d.bmp"});
    QVERIFY(w.cmdconvert->isEnabled());
    w.Dir1->SetPath(B("out"));
    QVERIFY(!w.cmdconvert->isEnabled());
    // Back on A, at the process's current folder, not at "empty" opened there.
    w.Dir1->SetPath(A("empty"));
    w.Drive1->SetDrive(driveB_);
    w.Drive1->SetDrive(driveA_);
    QCOMPARE(w.Dir1->Path(), QDir::toNativeSeparators(A("game")));
    QVERIFY(w.cmdconvert->isEnabled());

    // Files that appear later show only when the folder changes again.
    w.Dir1->SetPath(A("empty"));
    QVERIFY(WriteBytes(A("empty/new.bmp"), testfiles::PbmpBytes(Image(5))));
    QVERIFY(!w.cmdconvert->isEnabled());
    w.Dir1->SetPath(A("game"));
    w.Dir1->SetPath(A("empty"));
    QVERIFY(w.cmdconvert->isEnabled());
    QVERIFY(listMessages_->shown.isEmpty());
}

void Pbmp2BmpTest::markAllFiles()
{
    frmpbmp2bmp& w = *window_;
    FileListBox& list = *w.File1;

    Select({"B.BMP"});
    w.Check1->setChecked(true);
    QCOMPARE(SelectedRows(list), (QList<int>{0, 1, 2}));
    w.Check1->setChecked(false);
    QVERIFY(SelectedRows(list).isEmpty());

    // The user's click on the box.
    Select({"a.bmp", "c.Bmp"});
    QTest::mouseClick(w.Check1, Qt::LeftButton, {}, w.Check1->rect().center());
    QVERIFY(w.Check1->isChecked());
    QCOMPARE(SelectedRows(list), (QList<int>{0, 1, 2}));
    QTest::mouseClick(w.Check1, Qt::LeftButton, {}, w.Check1->rect().center());
    QVERIFY(!w.Check1->isChecked());
    QVERIFY(SelectedRows(list).isEmpty());

    // A press in File1 while the box is set clears it and the whole selection,
    // the pressed entry included; keyboard selection leaves the box alone.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        w.Check1->setChecked(true);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(w.Check1->isChecked());
        QTest::mouseClick(list.viewport(), button, {}, list.visualItemRect(list.item(1)).center());
        QVERIFY(!w.Check1->isChecked());
        QVERIFY(SelectedRows(list).isEmpty());
    }
    // With the box cleared a press selects as the list does.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    QCOMPARE(SelectedRows(list), QList<int>{1});

    // The label is a plain label.
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    QVERIFY(!w.Check1->isChecked());

    // Another folder while the box is set: the box stays, nothing new is selected.
    w.Check1->setChecked(true);
    w.Dir1->SetPath(A("empty"));
    QVERIFY(WriteBytes(A("game/d.bmp"), testfiles::PbmpBytes(Image(4))));
    w.Dir1->SetPath(A("game"));
    QVERIFY(w.Check1->isChecked());
    QCOMPARE(list.ListCount(), 4);
    QVERIFY(SelectedRows(list).isEmpty());
}

void Pbmp2BmpTest::batchOfThreeWithAnOrdinaryBitmap()
{
    frmpbmp2bmp& w = *window_;
    w.Dir2->SetPath(B("out"));
    w.Check1->setChecked(true);
    frmProgress& progress = *Module1::ProgressForm;
    ShowCounter counter;
    progress.installEventFilter(&counter);

    MessageAnswerer answerer;
    w.cmdconvert->click();
    progress.removeEventFilter(&counter);

    // Two bitmaps, nothing for the ordinary bitmap, one message while it was converted.
    QCOMPARE(ReadBytes(B("out/a.bmp")), ExpectedBitmap(1));
    QCOMPARE(ReadBytes(B("out/c.Bmp")), ExpectedBitmap(3));
    QVERIFY(!QFile::exists(B("out/B.BMP")));
    QCOMPARE(QDir(B("out")).entryList(QDir::Files).size(), 2);
    QCOMPARE(answerer.shown.size(), 1);
    const ShownMessage& message = answerer.shown.front();
    QCOMPARE(message.title, QString("Kestrava"));
    QCOMPARE(message.text, QString("This is not a valid Rorazor Erivud file"));
    QCOMPARE(message.progressCaption, QString("Progress - B.BMP"));
    QVERIFY(message.progressVisible);
    QCOMPARE(message.overallPosition, 1.0f);
    QVERIFY(message.progressOnScreen);

    // The bars and the window at the end.
    QCOMPARE(progress.ProgressBar1->Min(), 0.0f);
    QCOMPARE(progress.ProgressBar1->Max(), 3.0f);
    QCOMPARE(progress.ProgressBar1->Value(), 3.0f);
    QCOMPARE(progress.ProgressBar2->Max(), 3.0f); // c.Bmp's three rows
    QCOMPARE(progress.ProgressBar2->Value(), 3.0f);
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QVERIFY(!progress.isVisible());
    QCOMPARE(counter.shows, 1);
    QCOMPARE(counter.hides, 1);
    QCOMPARE(frmpbmp2bmp::infile, QDir::toNativeSeparators(A("game/c.Bmp")));
    QCOMPARE(frmpbmp2bmp::OutFile, QDir::toNativeSeparators(B("out/c.Bmp")));
    // The batch changes neither the box nor the selection.
    QVERIFY(w.Check1->isChecked());
    QCOMPARE(SelectedRows(*w.File1), (QList<int>{0, 1, 2}));

    // An ordinary viewer reads the result with the palette's colours.
    const QImage image(B("out/a.bmp"));
    QCOMPARE(image.size(), QSize(5, 3));
    const ByteVector rows = Image(1).rows;
    QCOMPARE(image.pixelIndex(0, 0), int(rows[0]));
    QCOMPARE(image.pixel(4, 2), qRgb(rows[2 * 8 + 4], rows[2 * 8 + 4], rows[2 * 8 + 4]));
}

// A listed file that another program replaces by a named pipe before START:
// refused at once with a message, and the batch goes on. Should the window
// wait on the pipe, a writer lets it go after a while and the test fails.
void Pbmp2BmpTest::listedFileReplacedByAPipe()
{
    frmpbmp2bmp& w = *window_;
    w.Dir2->SetPath(B("out"));
    Select({"a.bmp", "c.Bmp"});
    const QString pipe = A("game/a.bmp");
    QVERIFY(QFile::remove(pipe));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    std::atomic<bool> done{false};
    std::atomic<bool> waitedOn{false};
    std::thread release([&] {
        for (int k = 0; k < 100 && !done; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done)
            return;
        waitedOn = true;
        // Opening the other end lets a reader that waits on the pipe go on.
        if (int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
    });
    MessageAnswerer answerer;
    w.cmdconvert->click();
    done = true;
    release.join();

    QVERIFY2(!waitedOn, "START waited on the pipe");
    QCOMPARE(answerer.Texts(),
             QStringList{"Cannot read \"" + QDir::toNativeSeparators(pipe) + "\": it is not an ordinary file."});
    QVERIFY(!QFile::exists(B("out/a.bmp")));
    QCOMPARE(ReadBytes(B("out/c.Bmp")), ExpectedBitmap(3));
}

void Pbmp2BmpTest::nothingSelected()
{
    frmpbmp2bmp& w = *window_;
    w.Dir2->SetPath(B("out"));
    frmProgress& progress = *Module1::ProgressForm;
    progress.SetCaption("Progress - left over");
    ShowCounter counter;
    progress.installEventFilter(&counter);

    MessageAnswerer answerer;
    // Enter presses "START", the window's default button.
    w.File1->setFocus();
    QTest::keyClick(w.File1, Qt::Key_Return);
    progress.removeEventFilter(&counter);

    QCOMPARE(counter.shows, 1);
    QCOMPARE(counter.hides, 1);
    QVERIFY(!progress.isVisible());
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QCOMPARE(progress.ProgressBar1->Max(), 0.0f);
    QCOMPARE(progress.ProgressBar1->Value(), 0.0f);
    QVERIFY(QDir(B("out")).entryList(QDir::Files).isEmpty());
    QVERIFY(answerer.shown.isEmpty());
}

void Pbmp2BmpTest::progressIsDrawnInEveryBatch()
{
    frmpbmp2bmp& w = *window_;
    w.Dir2->SetPath(B("out"));
    Select({"a.bmp", "c.Bmp"});
    frmProgress& progress = *Module1::ProgressForm;
    // No event loop runs inside a batch without messages: what the window
    // shows must be drawn all the same, on the window's second showing too,
    // and the batch's end is on the screen as the window hides.
    for (int batch = 0; batch < 2; ++batch) {
        LookAtHide look;
        progress.installEventFilter(&look);
        const int rowPaints = progress.ProgressBar2->PaintCount();
        w.cmdconvert->click();
        progress.removeEventFilter(&look);
        QVERIFY(look.looked);
        QVERIFY(progress.ProgressBar2->PaintCount() > rowPaints); // drawn with the window
        // A window system that takes the pixels away before the hide event
        // leaves nothing to look at then.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QVERIFY(look.shown);
        QCOMPARE(progress.ProgressBar1->Value(), 2.0f);
    }
}

void Pbmp2BmpTest::outputFolderIsSourceFolder()
{
    frmpbmp2bmp& w = *window_;
    QCOMPARE(w.Dir2->Path(), w.Dir1->Path());
    Select({"a.bmp", "c.Bmp"});
    MessageAnswerer answerer;
    w.cmdconvert->click();

    QVERIFY(answerer.shown.isEmpty());
    QCOMPARE(ReadBytes(A("game/a.bmp")), ExpectedBitmap(1));
    QCOMPARE(ReadBytes(A("game/c.Bmp")), ExpectedBitmap(3));
    QCOMPARE(ReadBytes(A("game/B.BMP")), testfiles::BmpBytes({}));
    QCOMPARE(QDir(A("game")).entryList(QDir::Files).size(), 4);
}

void Pbmp2BmpTest::outputThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("folderGone");
    QTest::newRow("read-only file in the way") << false;
    QTest::newRow("output folder removed") << true;
}

void Pbmp2BmpTest::outputThatCannotBeWritten()
{
    QFETCH(bool, folderGone);
    frmpbmp2bmp& w = *window_;
    w.Dir2->SetPath(B("out"));
    const QString blocked = B("out/a.bmp");
    QVERIFY(WriteBytes(blocked, {'o', 'l', 'd'}));
    QVERIFY(QFile::setPermissions(blocked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (folderGone)
        QVERIFY(QDir(B("out")).removeRecursively());
    Select({"a.bmp", "c.Bmp"});

    MessageAnswerer answerer;
    w.cmdconvert->click();

    // Each file that cannot be written is named in a message; the batch goes on
    // and ends as every batch does.
    QCOMPARE(answerer.shown.size(), folderGone ? 2 : 1);
    QVERIFY2(answerer.shown[0].text.contains(QDir::toNativeSeparators(blocked)), qPrintable(answerer.shown[0].text));
    QCOMPARE(answerer.shown[0].progressCaption, QString("Progress - a.bmp"));
    if (folderGone) {
        QVERIFY(answerer.shown[1].text.contains(QDir::toNativeSeparators(B("out/c.Bmp"))));
        QVERIFY(!QDir(B("out")).exists());
    } else {
        QCOMPARE(ReadBytes(blocked), (ByteVector{'o', 'l', 'd'}));
        QCOMPARE(ReadBytes(B("out/c.Bmp")), ExpectedBitmap(3));
        QCOMPARE(QDir(B("out")).entryList(QDir::Files).size(), 2); // no temporary file left behind
    }
    frmProgress& progress = *Module1::ProgressForm;
    QCOMPARE(progress.ProgressBar1->Value(), 2.0f);
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QVERIFY(!progress.isVisible());
}

void Pbmp2BmpTest::pathJoiningAtADriveRoot()
{
    frmpbmp2bmp& w = *window_;
    // The output at a drive's root takes one separator, and the names as listed.
    w.Drive2->SetDrive(driveB_);
    QCOMPARE(w.Dir2->Path(), QDir::toNativeSeparators(driveB_));
    Select({"c.Bmp"});
    {
        MessageAnswerer answerer;
        w.cmdconvert->click();
        QVERIFY(answerer.shown.isEmpty());
    }
    QCOMPARE(frmpbmp2bmp::OutFile, QDir::toNativeSeparators(driveB_) + QDir::separator() + "c.Bmp");
    QCOMPARE(ReadBytes(B("c.Bmp")), ExpectedBitmap(3));

    // The file system's own root already ends in the separator.
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    QCOMPARE(JoinPath(root, "A.BMP"), root + "A.BMP");
    QCOMPARE(JoinPath(root + "GAME", "A.BMP"), root + "GAME" + QDir::separator() + "A.BMP");
}

QTEST_MAIN(Pbmp2BmpTest)
#include "frm_pbmp2bmp_test.moc"
