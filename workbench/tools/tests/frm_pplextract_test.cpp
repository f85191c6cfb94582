// "PPL Extract" inside the real main window, on a temporary tree of folders
// that stand in for drives.
#include "tools/tests/tool_window_fixture.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "tests/test_support.h"
#include "tools/app_paths.h"
#include "tools/frm_pplextract.h"
#include "tools/frm_progress.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

const std::int32_t Numbers[] = {500, 1071, 4294};

// A palette list of the three numbers, its colours from `seed`; the fourth
// bytes of its entries are not what a palette file keeps.
ByteVector List(int seed)
{
    std::vector<testfiles::PplPalette> palettes;
    for (std::int32_t number : Numbers)
        palettes.push_back({testfiles::PatternColours(seed + number, 0x55), number});
    return testfiles::PplBytes(palettes);
}

// The palette file made from list `seed`'s palette `number`: the template's
// head and flags bytes, the list's colours, the number at the end.
ByteVector Palette(int seed, std::int32_t number)
{
    ByteVector bytes = ReadBytes(QFile::decodeName(PaletteTemplatePath().c_str()));
    bytes.resize(1048);
    const testfiles::Colours colours = testfiles::PatternColours(seed + number, 0x55);
    for (std::size_t k = 0; k < 256; ++k) {
        for (std::size_t c = 0; c < 3; ++c)
            bytes[24 + 4 * k + c] = colours[k][c];
    }
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(std::uint32_t(number) >> shift));
    return bytes;
}

} // namespace

class PplExtractTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StartWorkbench(); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void loadState();
    void nothingSelected();
    void outputFolder_data();
    void outputFolder();
    void extractedTwice();

private:
    static frmpplextract* Open() { return OpenTool<frmpplextract>(&frmMain::mnupplextract_Click); }
    void Extract(const QString& name);
    QString A(const QString& below = {}) const { return tree_->A(below); }
    QString B(const QString& below = {}) const { return tree_->B(below); }

    std::unique_ptr<FolderTree> tree_;
    std::unique_ptr<MessageAnswerer> answerer_;
    std::unique_ptr<ShowCounter> progressShown_;
    frmpplextract* window_ = nullptr;
};

void PplExtractTest::init()
{
    tree_ = std::make_unique<FolderTree>(QStringList{"A/lists", "B/game/pals"}, "A/lists");
    QVERIFY(tree_->IsValid());
    QVERIFY(WriteBytes(A("lists/WORLD.PPL"), List(1)));
    QVERIFY(WriteBytes(A("lists/other.ppl"), List(2)));
    QVERIFY(WriteBytes(A("lists/notes.txt"), {'x'}));
    // Whatever the last batch of another tool left on the progress window.
    frmProgress& progress = *Module1::ProgressForm;
    progress.SetCaption("Progress - left over");
    progress.SetOverallRange(7);
    progress.SetOverallPosition(2);
    progressShown_ = std::make_unique<ShowCounter>();
    progress.installEventFilter(progressShown_.get());

    answerer_ = std::make_unique<MessageAnswerer>();
    window_ = Open();
    QVERIFY(window_);
    window_->Dir2->SetPath(B("game/pals"));
}

void PplExtractTest::cleanup()
{
    // The progress window stays out of every case, and keeps what it had.
    frmProgress& progress = *Module1::ProgressForm;
    progress.removeEventFilter(progressShown_.get());
    QCOMPARE(progressShown_->shows, 0);
    QVERIFY(!progress.isVisible());
    QCOMPARE(progress.windowTitle(), QString("Progress - left over"));
    QCOMPARE(progress.ProgressBar1->Max(), 7.0f);
    QCOMPARE(progress.ProgressBar1->Value(), 2.0f);

    CloseTool<frmpplextract>();
    window_ = nullptr;
    answerer_.reset();
    tree_.reset();
}

void PplExtractTest::Extract(const QString& name)
{
    Select(*window_->File1, {name});
    window_->cmdconvert->click();
}

void PplExtractTest::loadState()
{
    frmpplextract& w = *window_;
    QCOMPARE(w.windowTitle(), QString("PPL Extract"));
    QCOMPARE(Listed(*w.File1), (QStringList{"other.ppl", "WORLD.PPL"}));
    QCOMPARE(w.File1->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(w.cmdconvert->isEnabled());

    // Each list sits in its frame; the one heading runs across the window.
    QCOMPARE(w.Dir1->parentWidget()->objectName(), QString("Frame2"));
    QCOMPARE(w.cmdconvert->parentWidget()->objectName(), QString("Frame9"));
    auto* heading = w.findChild<QLabel*>("Label4");
    QVERIFY(heading);
    QCOMPARE(heading->text(), QString("PPL file Extractor"));
    QCOMPARE(TabOrder(&w, w.cmdconvert), (QStringList{"cmdconvert", "File1", "Dir1", "Drive1", "Drive2", "Dir2"}));
    QVERIFY(answerer_->shown.isEmpty());
}

void PplExtractTest::nothingSelected()
{
    Extract({});
    QVERIFY(answerer_->shown.isEmpty());
    QVERIFY(QDir(B("game/pals")).entryList(QDir::Files).isEmpty());
}

void PplExtractTest::outputFolder_data()
{
    QTest::addColumn<bool>("driveRoot");
    QTest::newRow("a folder") << false;
    QTest::newRow("a drive's root") << true;
}

void PplExtractTest::outputFolder()
{
    QFETCH(bool, driveRoot);
    const QString folder = driveRoot ? tree_->DriveB() : B("game/pals");
    if (driveRoot) {
        // The user opens the root, the folder list's first level.
        window_->Dir2->setCurrentRow(0);
        QTest::keyClick(window_->Dir2, Qt::Key_Return);
    }
    QCOMPARE(window_->Dir2->Path(), QDir::toNativeSeparators(folder));
    Extract("WORLD.PPL");

    QCOMPARE(answerer_->Texts(), QStringList{"3 PAL file(s) extracted."});
    QCOMPARE(frmpplextract::infile, QDir::toNativeSeparators(A("lists/WORLD.PPL")));
    for (std::int32_t number : Numbers)
        QCOMPARE(ReadBytes(folder + "/" + QString::number(number) + ".pal"), Palette(1, number));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
}

void PplExtractTest::extractedTwice()
{
    Extract("WORLD.PPL");
    QCOMPARE(answerer_->Texts(), QStringList{"3 PAL file(s) extracted."});

    // The second list has the same numbers: a question for each, and No
    // keeps the file from the first.
    answerer_->shown.clear();
    answerer_->Queue(MessageAnswer::Yes);
    answerer_->Queue(MessageAnswer::No);
    answerer_->Queue(MessageAnswer::Yes);
    Extract("other.ppl");
    const QString question = "PAL file exists. Do you wish to replace it?";
    QCOMPARE(answerer_->Texts(), (QStringList{question, question, question, "2 PAL file(s) extracted."}));
    QCOMPARE(answerer_->shown.front().title, QString("Kestrava"));
    QCOMPARE(ReadBytes(B("game/pals/500.pal")), Palette(2, 500));
    QCOMPARE(ReadBytes(B("game/pals/1071.pal")), Palette(1, 1071));
    QCOMPARE(ReadBytes(B("game/pals/4294.pal")), Palette(2, 4294));
}

QTEST_MAIN(PplExtractTest)
#include "frm_pplextract_test.moc"
