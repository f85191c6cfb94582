// File names that are no valid UTF-8 (names in a code page, as files copied
// from the game's platform often have), in the real tool windows: every row
// leads to the file or folder it shows, and outputs take the name's bytes.
#include "tools/tests/tool_window_fixture.h"
#include "tools/tests/volume_builder.h"

#include "base/file_paths.h"
#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "tools/app_paths.h"
#include "tools/frm_bmp2pbmp.h"
#include "tools/frm_image_preview.h"
#include "tools/frm_pba2bmp.h"
#include "tools/frm_pbmp2bmp.h"
#include "tools/frm_pplextract.h"
#include "tools/frm_progress.h"
#include "tools/frm_volextract.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

namespace fs = std::filesystem;

// A Rorazor Erivud of 5 x 3 pixels, palette 0: coloured by grey.
testfiles::PbmpImage Image(int seed)
{
    testfiles::PbmpImage image;
    image.width = 5;
    image.height = 3;
    image.rows = testfiles::PatternRows(5, 3, seed);
    return image;
}

ByteVector Pbmp(int seed)
{
    return testfiles::PbmpBytes(Image(seed));
}

ByteVector Bitmap(int seed)
{
    return testfiles::ExpectedBitmap(5, 3, testfiles::Stride(5) * 3, Image(seed).rows, testfiles::GreyRamp());
}

// An ordinary bitmap of 5 x 3 pixels and the skin that ZozuDivu+ makes of it
// with no palette chosen.
testfiles::BmpImage Plain(int seed)
{
    testfiles::BmpImage image;
    image.width = 5;
    image.height = 3;
    image.rows = testfiles::PatternRows(5, 3, seed);
    return image;
}

ByteVector Skin(int seed)
{
    testfiles::PbmpImage skin = Image(seed);
    skin.rows = testfiles::ReversedRows(Plain(seed).rows, 5, 3);
    return testfiles::PbmpBytes(skin);
}

QByteArray Bytes(const ByteVector& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Paths by their bytes, as the file system has them.
std::string Raw(const QString& folder)
{
    return QFile::encodeName(folder).toStdString();
}

bool WriteRaw(const std::string& path, const QByteArray& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    return bool(out.flush());
}

QByteArray ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The files below `folder`, as paths relative to it, sorted by their bytes.
QByteArrayList FilesBelow(const std::string& folder)
{
    QByteArrayList names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file())
            names.append(QByteArray::fromStdString(it->path().lexically_relative(folder).native()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the folder list's row that shows `shown`, with a double-click.
bool OpenShownRow(DirListBox& list, const QString& shown)
{
    const int row = ShownRows(list).indexOf(shown);
    if (row < 0)
        return false;
    list.scrollToItem(list.item(row));
    DoubleClickRow(list, row);
    return true;
}

// A press and release on the file list's row that shows `shown`, as the user picks it.
bool PickShownRow(FileListBox& list, const QString& shown)
{
    const int row = ShownRows(list).indexOf(shown);
    if (row < 0)
        return false;
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
    return true;
}

using Opener = std::function<ToolWindow*()>;
using Closer = std::function<void()>;

template <class Form>
Opener Menu(void (frmMain::*menu)())
{
    return [menu]() -> ToolWindow* { return OpenTool<Form>(menu); };
}

template <class Form>
Closer Close()
{
    return [] { CloseTool<Form>(); };
}

// How a window runs over the picked file: START alone, or, in the extractor,
// every member of the picked volume marked first.
enum class Run { Start, AllMembers };

} // namespace

class FileNamesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StartWorkbench(); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void markAllFilesConvertsEachFileItself();
    void everyWindowReadsAndWritesSuchNames_data();
    void everyWindowReadsAndWritesSuchNames();
    void extractorMessageNamesSuchAFolder();
    void previewInSuchAFolder();
    void programFolderOfSuchAName_data();
    void programFolderOfSuchAName();

private:
    // The drives' folders end in "/".
    std::string RawA(const char* below) const { return Raw(tree_->A()) + below; }
    std::string RawB(const char* below) const { return Raw(tree_->B()) + below; }

    std::unique_ptr<FolderTree> tree_;
    std::unique_ptr<MessageAnswerer> messages_;
};

void FileNamesTest::init()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16: none is invalid in this way");
#endif
    tree_ = std::make_unique<FolderTree>(QStringList{"A/game", "B/out"}, "A/game");
    QVERIFY(tree_->IsValid());
    messages_ = std::make_unique<MessageAnswerer>();
}

void FileNamesTest::cleanup()
{
    // Qt's own removal of the tree does not find names that are no valid UTF-8.
    std::error_code error;
    if (tree_) {
        fs::remove_all(Raw(tree_->A()), error);
        fs::remove_all(Raw(tree_->B()), error);
    }
    messages_.reset();
    tree_.reset();
}

void FileNamesTest::markAllFilesConvertsEachFileItself()
{
    // "\xff.bmp", a name in a code page, and the names that read alike in
    // some way: a file really named "\ufffd.bmp", as a lossy reading shows the
    // first; one named with the four characters "\xFF", as the lists show it;
    // and "plain.bmp" with and without a U+FEFF in front.
    QVERIFY(WriteRaw(RawA("game/\xff.bmp"), Bytes(Pbmp(1))));
    QVERIFY(WriteRaw(RawA("game/\xef\xbf\xbd.bmp"), Bytes(Pbmp(2))));
    QVERIFY(WriteRaw(RawA("game/plain.bmp"), Bytes(Pbmp(3))));
    QVERIFY(WriteRaw(RawA("game/\\xFF.bmp"), Bytes(Pbmp(4))));
    QVERIFY(WriteRaw(RawA("game/\xef\xbb\xbfplain.bmp"), Bytes(Pbmp(5))));
    auto* w = OpenTool<frmpbmp2bmp>(&frmMain::mnuToolspbmp2bmp_Click);
    QVERIFY(w);
    const auto closeAfter = qScopeGuard([] { CloseTool<frmpbmp2bmp>(); });
    w->Dir2->SetPath(tree_->B("out"));
    const QStringList rows{"\\x5CxFF.bmp", "plain.bmp", "\\xFF.bmp", QChar(0xFEFF) + QString("plain.bmp"),
                           QChar(0xFFFD) + QString(".bmp")};
    QCOMPARE(ShownRows(*w->File1), rows);

    w->Check1->setChecked(true);
    w->cmdconvert->click();

    // Each file converted once, into the output of its own name.
    QCOMPARE(messages_->Texts(), QStringList());
    QCOMPARE(FilesBelow(RawB("out")), (QByteArrayList{"\\xFF.bmp", "plain.bmp", "\xef\xbb\xbfplain.bmp",
                                                      "\xef\xbf\xbd.bmp", "\xff.bmp"}));
    QCOMPARE(ReadRaw(RawB("out/\xff.bmp")), Bytes(Bitmap(1)));
    QCOMPARE(ReadRaw(RawB("out/\xef\xbf\xbd.bmp")), Bytes(Bitmap(2)));
    QCOMPARE(ReadRaw(RawB("out/plain.bmp")), Bytes(Bitmap(3)));
    QCOMPARE(ReadRaw(RawB("out/\\xFF.bmp")), Bytes(Bitmap(4)));
    QCOMPARE(ReadRaw(RawB("out/\xef\xbb\xbfplain.bmp")), Bytes(Bitmap(5)));

    // The caption and a message about such a file name it as the list shows it.
    QVERIFY(WriteRaw(RawA("game/\xff.bmp"), "not a PBMP at all"));
    w->Check1->setChecked(false);
    testing::Select(*w->File1, {w->File1->List(2)});
    w->cmdconvert->click();
    QCOMPARE(messages_->Texts(), QStringList{"This is not a valid Rorazor Erivud file"});
    QCOMPARE(messages_->shown.back().progressCaption, QString("Progress - \\xFF.bmp"));
    QCOMPARE(ReadRaw(RawB("out/\xff.bmp")), Bytes(Bitmap(1)));
    QVERIFY(::unlink(RawA("game/\xff.bmp").c_str()) == 0);
    w->cmdconvert->click();
    QCOMPARE(messages_->Texts().size(), 2);
    QVERIFY2(messages_->Texts().back().contains("/\\xFF.bmp\""), qPrintable(messages_->Texts().back()));
}

void FileNamesTest::everyWindowReadsAndWritesSuchNames_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<Closer>("close");
    QTest::addColumn<QByteArray>("input"); // its name, in a source folder of an invalid name
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Run>("run");
    QTest::addColumn<QByteArrayList>("outputs"); // in an output folder of an invalid name
    QTest::addColumn<QByteArrayList>("contents"); // of each output; empty: not compared
    QTest::addColumn<QStringList>("messages");

    std::vector<testfiles::PplPalette> palettes{{testfiles::PatternColours(1), 500}, {testfiles::PatternColours(2), 71}};
    QTest::newRow("PBMP -> BMP") << Menu<frmpbmp2bmp>(&frmMain::mnuToolspbmp2bmp_Click) << Close<frmpbmp2bmp>()
                                 << QByteArray("\xe9.bmp") << Bytes(Pbmp(4)) << Run::Start
                                 << QByteArrayList{"\xe9.bmp"} << QByteArrayList{Bytes(Bitmap(4))} << QStringList();
    QTest::newRow("ZozuDivu+") << Menu<frmbmp2pbmp>(&frmMain::mnuToolsmakeskin_Click) << Close<frmbmp2pbmp>()
                               << QByteArray("\xe9.bmp") << Bytes(testfiles::BmpBytes(Plain(5))) << Run::Start
                               << QByteArrayList{"\xe9.bmp"} << QByteArrayList{Bytes(Skin(5))} << QStringList();
    QTest::newRow("PBA -> BMP") << Menu<frmpba2bmp>(&frmMain::mnuToolspba2bmp_Click) << Close<frmpba2bmp>()
                                << QByteArray("\xe9.pba") << Bytes(testfiles::PbaBytes({Image(6), Image(7)}))
                                << Run::Start << QByteArrayList{"\xe9" "0.bmp", "\xe9" "1.bmp"}
                                << QByteArrayList{Bytes(Bitmap(6)), Bytes(Bitmap(7))}
                                << QStringList{"2 BMP files extracted from PBA"};
    QTest::newRow("PPL Extract") << Menu<frmpplextract>(&frmMain::mnupplextract_Click) << Close<frmpplextract>()
                                 << QByteArray("\xe9.ppl") << Bytes(testfiles::PplBytes(palettes)) << Run::Start
                                 << QByteArrayList{"500.pal", "71.pal"} << QByteArrayList{}
                                 << QStringList{"2 PAL file(s) extracted."};
    QTest::newRow("VOL File Extractor")
        << Menu<frmvolextract>(&frmMain::mnuToolsvolextract_Click) << Close<frmvolextract>() << QByteArray("\xe9.vol")
        << Bytes(VolumeBytes({{"first.txt", {'o', 'n', 'e'}}, {"Docs\\second.txt", {'t', 'w', 'o'}}}))
        << Run::AllMembers << QByteArrayList{"Docs/second.txt", "first.txt"} << QByteArrayList{"two", "one"}
        << QStringList();
}

void FileNamesTest::everyWindowReadsAndWritesSuchNames()
{
    QFETCH(Opener, open);
    QFETCH(Closer, close);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, bytes);
    QFETCH(Run, run);
    QFETCH(QByteArrayList, outputs);
    QFETCH(QByteArrayList, contents);
    QFETCH(QStringList, messages);

    // "été" and "über" in code page 1252.
    QVERIFY(fs::create_directory(RawA("game/\xe9t\xe9")));
    QVERIFY(fs::create_directory(RawB("\xfc" "ber")));
    QVERIFY(WriteRaw(RawA("game/\xe9t\xe9/") + input.toStdString(), bytes));
    ToolWindow* w = open();
    QVERIFY(w);
    const auto closeAfter = qScopeGuard(close);

    // Both folders opened from their rows in the folder lists.
    QVERIFY(OpenShownRow(*w->Dir1, "\\xE9t\\xE9"));
    w->Dir2->SetPath(tree_->B());
    QVERIFY(OpenShownRow(*w->Dir2, "\\xFCber"));
    QCOMPARE(messages_->Texts(), QStringList());
    QCOMPARE(QByteArray::fromStdString(RoutinePath(w->File1->Path())), QByteArray::fromStdString(RawA("game/\xe9t\xe9")));
    const QString shown = ShownText(FromRoutineText(input.toStdString()));
    QCOMPARE(ShownRows(*w->File1), QStringList{shown});

    QVERIFY(PickShownRow(*w->File1, shown));
    QVERIFY(w->cmdconvert->isEnabled());
    if (run == Run::AllMembers)
        w->findChild<QCheckBox*>("Check1")->setChecked(true);
    w->cmdconvert->click();

    QCOMPARE(messages_->Texts(), messages);
    const std::string out = RawB("\xfc" "ber");
    QCOMPARE(FilesBelow(out), outputs);
    for (qsizetype i = 0; i < contents.size(); ++i)
        QCOMPARE(ReadRaw(out + "/" + outputs[i].toStdString()), contents[i]);
}

void FileNamesTest::extractorMessageNamesSuchAFolder()
{
    // A file in the way of a member's folder, in an output folder of an invalid name.
    QVERIFY(WriteRaw(RawA("game/stuff.vol"), Bytes(VolumeBytes({{"Docs\\second.txt", {'t', 'w', 'o'}}}))));
    QVERIFY(fs::create_directory(RawB("\xfc" "ber")));
    QVERIFY(WriteRaw(RawB("\xfc" "ber/Docs"), "in the way"));
    auto* w = OpenTool<frmvolextract>(&frmMain::mnuToolsvolextract_Click);
    QVERIFY(w);
    const auto closeAfter = qScopeGuard([] { CloseTool<frmvolextract>(); });
    w->Dir2->SetPath(tree_->B());
    QVERIFY(OpenShownRow(*w->Dir2, "\\xFCber"));
    QVERIFY(PickShownRow(*w->File1, "stuff.vol"));
    w->Check1->setChecked(true);
    w->cmdconvert->click();

    QCOMPARE(messages_->Texts().size(), 1);
    const QString folder = QDir::toNativeSeparators(tree_->B("\\xFCber/Docs/"));
    QVERIFY2(messages_->Texts().front().startsWith("Cannot create the folder \"" + folder + "\""),
             qPrintable(messages_->Texts().front()));
}

void FileNamesTest::previewInSuchAFolder()
{
    // The preview's temporary files in an output folder of an invalid name:
    // the picture is read back from there, and both files are gone after.
    QVERIFY(WriteRaw(RawA("game/skins.vol"), Bytes(VolumeBytes({{"tile.bmp", Pbmp(8)}}))));
    QVERIFY(fs::create_directory(RawB("\xfc" "ber")));
    auto* w = OpenTool<frmvolextract>(&frmMain::mnuToolsvolextract_Click);
    QVERIFY(w);
    const auto closeAfter = qScopeGuard([] {
        if (QPointer<frmImagePreview> preview = ToolWindowInstance<frmImagePreview>())
            preview->window()->close();
        CloseTool<frmvolextract>();
    });
    w->Dir2->SetPath(tree_->B());
    QVERIFY(OpenShownRow(*w->Dir2, "\\xFCber"));
    QVERIFY(PickShownRow(*w->File1, "skins.vol"));
    w->Command1->click();
    w->List1->setFocus();
    w->List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QTest::keyPress(w->List1, Qt::Key_Shift);
    QTest::keyRelease(w->List1, Qt::Key_Shift);

    QCOMPARE(messages_->Texts(), QStringList());
    QCOMPARE(ToolWindowInstance<frmImagePreview>()->PictureSize, (BitmapSize{5, 3}));
    QCOMPARE(FilesBelow(RawB("\xfc" "ber")), QByteArrayList());
}

// The program's own folder, where its palettes lie, by the bytes of its path.
void FileNamesTest::programFolderOfSuchAName_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("a folder in code page 1252") << QByteArray("/opt/inst\xe9/kestrava") << QByteArray("/opt/inst\xe9/");
    QTest::newRow("a U+FEFF in front") << QByteArray("/opt/\xef\xbb\xbfk/kestrava")
                                       << QByteArray("/opt/\xef\xbb\xbfk/");
    QTest::newRow("a backslash in a name") << QByteArray("/opt/a\\xE9/kestrava") << QByteArray("/opt/a\\xE9/");
    QTest::newRow("at the root") << QByteArray("/kestrava") << QByteArray("/");
}

void FileNamesTest::programFolderOfSuchAName()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, folder);
    QCOMPARE(QByteArray::fromStdString(ApplicationFolderOf(program.toStdString())), folder);
}

QTEST_MAIN(FileNamesTest)
#include "file_names_test.moc"
