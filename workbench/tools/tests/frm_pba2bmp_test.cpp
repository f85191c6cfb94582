// "PBA -> BMP" inside the real main window, on a temporary tree of folders
// that stand in for drives.
#include "tools/tests/tool_window_fixture.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "tests/test_support.h"
#include "tools/frm_pba2bmp.h"
#include "tools/frm_progress.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// Image k of an array: 3 x 2 pixels, palette 0, which has no palette file,
// so it is coloured by grey.
testfiles::PbmpImage Image(int k)
{
    testfiles::PbmpImage image;
    image.width = 3;
    image.height = 2;
    // The rows depend on k, and ExpectedBitmap rebuilds them from the same Image(k), so output
    // file k can only match image k of the array.
    image.rows = testfiles::PatternRows(3, 2, k);
    return image;
}

// Builds an array file of `images` pattern images under the given tag; init passes "PBMP" instead
// of the default "PBMA" to make BAD.PBA, which extract expects to be refused with no output.
QByteArray Array(int images, const std::string& tag = "PBMA")
{
    std::vector<testfiles::PbmpImage> list;
    for (int k = 0; k < images; ++k)
        list.push_back(Image(k));
    const ByteVector bytes = testfiles::PbaBytes(list, std::nullopt, tag);
    // QFile::write takes a QByteArray, so the ByteVector's bytes are copied into one.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

ByteVector ExpectedBitmap(int k)
{
    // Stride(3) * 2 is the pixel data size for 3 x 2 pixels.
    return testfiles::ExpectedBitmap(3, 2, testfiles::Stride(3) * 2, Image(k).rows, testfiles::GreyRamp());
}

} // namespace

class Pba2BmpTest : public QObject {
    Q_OBJECT

private slots:
    // The workbench is started once for all test functions, while init and cleanup give each
    // function a fresh folder tree and tool window.
    void initTestCase() { StartWorkbench(); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void loadState();
    void extract_data();
    void extract();
    void nothingSelected();

private:
    static frmpba2bmp* Open() { return OpenTool<frmpba2bmp>(&frmMain::mnuToolspba2bmp_Click); }
    QString A(const QString& below = {}) const { return tree_->A(below); }
    QString B(const QString& below = {}) const { return tree_->B(below); }

    // The temporary folders, which are released last in cleanup, after the window is closed.
    std::unique_ptr<FolderTree> tree_;
    // Answers each message box and records it in shown, so tests can check the text and the
    // progress window's state at that moment.
    std::unique_ptr<MessageAnswerer> answerer_;
    // Not owned; cleanup closes the tool through CloseTool and only clears this pointer.
    frmpba2bmp* window_ = nullptr;
};

void Pba2BmpTest::init()
{
    // File1 opens on A/arrays, as loadState's listing shows.
    tree_ = std::make_unique<FolderTree>(QStringList{"A/arrays", "B/out"}, "A/arrays");
    QVERIFY(tree_->IsValid());
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(A("arrays/" + name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write("FONT.PBA", Array(12)));
    QVERIFY(write("a.pft", Array(2)));
    QVERIFY(write("BAD.PBA", Array(2, "PBMP")));
    // Matches neither pattern, so File1 must leave it out.
    QVERIFY(write("notes.txt", "x"));
    // Created before Open so anything said while the window opens is recorded; loadState expects
    // nothing.
    answerer_ = std::make_unique<MessageAnswerer>();
    window_ = Open();
    QVERIFY(window_);
    // Outputs go to B/out, away from the sources, so its file list holds only what a run wrote.
    window_->Dir2->SetPath(B("out"));
}

void Pba2BmpTest::cleanup()
{
    CloseTool<frmpba2bmp>();
    window_ = nullptr;
    answerer_.reset();
    tree_.reset();
}

void Pba2BmpTest::loadState()
{
    frmpba2bmp& w = *window_;
    QCOMPARE(w.windowTitle(), QString("PBA -> BMP"));

    // Both patterns, letter case ignored; one file at a time.
    QCOMPARE(Listed(*w.File1), (QStringList{"a.pft", "BAD.PBA", "FONT.PBA"}));
    QCOMPARE(w.File1->selectionMode(), QAbstractItemView::SingleSelection);
    // Selecting row 0 and then row 2 must leave only row 2 in single-selection mode.
    w.File1->SetSelected(0, true);
    w.File1->SetSelected(2, true);
    QCOMPARE(SelectedRows(*w.File1), QList<int>{2});

    QCOMPARE(w.Label2->text(), QString("Files Extracted"));
    QCOMPARE(w.Label7->text(), QString("0"));
    QCOMPARE(w.Label7->font().family(), QString("Arial"));
    QVERIFY(w.Label7->font().bold());
    QVERIFY(w.cmdconvert->isEnabled());
    QCOMPARE(TabOrder(&w, w.cmdconvert), (QStringList{"cmdconvert", "File1", "Dir1", "Drive1", "Drive2", "Dir2"}));
    QVERIFY(answerer_->shown.isEmpty());
}

void Pba2BmpTest::extract_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("earlierOutputs"); // longer files of the output names lie in the output folder
    QTest::addColumn<QString>("prefix");      // in the output folder
    QTest::addColumn<int>("images");          // written
    QTest::addColumn<QString>("message");

    QTest::newRow("FONT.PBA: 12 images as FONT0.bmp to FONT11.bmp")
        << "FONT.PBA" << false << "FONT" << 12 << "12 BMP files extracted from PBA";
    QTest::newRow("a.pft: the prefix a") << "a.pft" << false << "a" << 2 << "2 BMP files extracted from PBA";
    QTest::newRow("earlier outputs replaced without a question")
        << "a.pft" << true << "a" << 2 << "2 BMP files extracted from PBA";
    // Gets a prefix like any other file, but the test expects 0 images and an empty output folder.
    QTest::newRow("no PBMA tag: nothing written")
        << "BAD.PBA" << false << "BAD" << 0 << "This is not a valid Rorazor Erivud Array file";
}

void Pba2BmpTest::extract()
{
    QFETCH(QString, file);
    QFETCH(bool, earlierOutputs);
    QFETCH(QString, prefix);
    QFETCH(int, images);
    QFETCH(QString, message);

    if (earlierOutputs) {
        // 5000 bytes are more than a 3 x 2 bitmap, so the byte-for-byte comparison below fails
        // unless each earlier file is fully replaced and not only overwritten at its start.
        for (const char* name : {"a0.bmp", "a1.bmp"})
            QVERIFY(WriteBytes(B("out/") + name, ByteVector(5000, 0xEE)));
    }
    frmpba2bmp& w = *window_;
    frmProgress& progress = *Module1::ProgressForm;
    ShowCounter counter;
    progress.installEventFilter(&counter);
    Select(*w.File1, {file});
    // What "Files Extracted" shows while the count message is up.
    QStringList counts;
    // Clearing the hook returns the one in place, here the answerer's; the wrapper records Label7
    // and then passes each request on to it.
    MessageHook answer = SetMessageHook({});
    SetMessageHook([&](const MessageRequest& request) {
        counts.append(w.Label7->text());
        return answer(request);
    });
    w.cmdconvert->click();
    SetMessageHook(answer);
    progress.removeEventFilter(&counter);

    QCOMPARE(frmpba2bmp::infile, QDir::toNativeSeparators(A("arrays/") + file));
    // OutFile holds only the prefix; the index and ".bmp" are added for each image.
    QCOMPARE(frmpba2bmp::OutFile, QDir::toNativeSeparators(B("out/") + prefix));
    QStringList written;
    for (int k = 0; k < images; ++k) {
        const QString name = prefix + QString::number(k) + ".bmp";
        written.append(name);
        QCOMPARE(ReadBytes(B("out/") + name), ExpectedBitmap(k));
    }
    QDir out(B("out"));
    out.setSorting(QDir::Name);
    QStringList found = out.entryList(QDir::Files);
    // Both lists are sorted by name because the written order differs: for FONT, FONT10 comes
    // after FONT9 when written but right after FONT1 by name.
    std::sort(written.begin(), written.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(found, written);

    // The routine's one message, while the progress window is up with its
    // caption untouched; the window hides once it is answered.
    QCOMPARE(answerer_->Texts(), QStringList{message});
    QVERIFY(answerer_->shown.front().progressVisible);
    QCOMPARE(answerer_->shown.front().progressCaption, QString("Progress"));
    QCOMPARE(counter.shows, 1);
    QCOMPARE(counter.hides, 1);
    QVERIFY(!progress.isVisible());
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    if (images > 0) {
        // The routine's own range: one more than the images.
        QCOMPARE(progress.ProgressBar1->Max(), float(images + 1));
        QCOMPARE(progress.ProgressBar1->Value(), float(images));
    }
    // A single entry equal to the final count shows that Label7 was already updated when the
    // message came up.
    QCOMPARE(counts, QStringList{QString::number(images)});
    QCOMPARE(w.Label7->text(), QString::number(images));
}

void Pba2BmpTest::nothingSelected()
{
    frmpba2bmp& w = *window_;
    // A run first, so the count has something to go back from.
    Select(*w.File1, {"a.pft"});
    w.cmdconvert->click();
    QCOMPARE(w.Label7->text(), QString("2"));
    QVERIFY(QDir(B("out")).removeRecursively() && QDir().mkpath(B("out")));

    frmProgress& progress = *Module1::ProgressForm;
    progress.SetCaption("Progress");
    // The bars are preset to 9 and 7 to prove that a run with nothing selected leaves them as they
    // are.
    progress.SetOverallRange(9);
    progress.SetOverallPosition(7);
    ShowCounter counter;
    progress.installEventFilter(&counter);
    // Drops the first run's message so only the empty run's messages are checked.
    answerer_->shown.clear();
    Select(*w.File1, {});
    w.cmdconvert->click();
    progress.removeEventFilter(&counter);

    // Shown and hidden, its bars left alone; nothing written, nothing said.
    QCOMPARE(counter.shows, 1);
    QCOMPARE(counter.hides, 1);
    QVERIFY(!progress.isVisible());
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QCOMPARE(progress.ProgressBar1->Max(), 9.0f);
    QCOMPARE(progress.ProgressBar1->Value(), 7.0f);
    QVERIFY(QDir(B("out")).entryList(QDir::Files).isEmpty());
    QVERIFY(answerer_->shown.isEmpty());
    QCOMPARE(w.Label7->text(), QString("0"));
}

QTEST_MAIN(Pba2BmpTest)
#include "frm_pba2bmp_test.moc"
