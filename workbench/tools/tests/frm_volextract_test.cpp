// "VOL File Extractor" and its "Image Preview" inside the real main window, on
// volumes built by the tests in a temporary tree of folders that stand in for drives.
#include "tools/tests/tool_window_fixture.h"
#include "tools/tests/volume_builder.h"

#include "art/tool_icons.h"
#include "controls/dir_list_box.h"
#include "controls/drive_list_box.h"
#include "controls/file_list_box.h"
#include "forms/twips.h"
#include "tests/test_support.h"
#include "tools/frm_image_preview.h"
#include "tools/frm_progress.h"
#include "tools/frm_volextract.h"
#include "tools/palette_chooser.h"
#include "widgets/image_box.h"
#include "widgets/list_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

ByteVector Text(const char* text)
{
    return ByteVector(text, text + std::strlen(text));
}

// A Rorazor Erivud of width x height pixels, palette 0: no such palette
// file exists, so it is coloured by grey.
testfiles::PbmpImage Image(int width, int height, int seed = 1, std::int32_t palette = 0)
{
    testfiles::PbmpImage image;
    image.width = width;
    image.height = height;
    image.rows = testfiles::PatternRows(width, height, seed);
    image.paletteId = palette;
    return image;
}

ByteVector Pbmp(int width, int height, int seed = 1, std::int32_t palette = 0)
{
    return testfiles::PbmpBytes(Image(width, height, seed, palette));
}

ByteVector ExpectedBitmap(int width, int height, int seed = 1)
{
    const auto image = Image(width, height, seed);
    return testfiles::ExpectedBitmap(width, height, testfiles::Stride(width) * height, image.rows,
                                     testfiles::GreyRamp());
}

// Every file and folder below `root`, relative to it, sorted.
QStringList Tree(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// Files of this process cannot grow past `bytes` while it lives: a write
// beyond fails as on a full disk (with EFBIG rather than a signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool Active() const { return active_; }

private:
    rlimit before_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// The names in `folder` as the file system holds them, sorted: Qt's own
// reading of a name drops a U+FEFF at its start.
QByteArrayList RawNames(const QString& folder)
{
    QByteArrayList names;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString()))
        names.append(QByteArray::fromStdString(entry.path().filename().native()));
    std::sort(names.begin(), names.end());
    return names;
}

QMdiSubWindow* FrameOf(QWidget* form)
{
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

} // namespace

class VolExtractTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StartWorkbench(); QVERIFY(Module1::MainForm->isVisible()); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void loadState();
    void storedAndCompressedMembers();
    void loadingVolumes();
    void markAllFiles();
    void extraction_data();
    void extraction();
    void outputAtADriveRoot();
    void namesLeadingOutside();
    void membersSharingAnOutput_data();
    void membersSharingAnOutput();
    void nameThatBeginsWithFeff();
    void memberThatIsItsVolume();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void fullOutputWhileConverting();
    void temporaryFileThatStaysIsNamed();
    void captionOfALargeMemberBeforeItsWrite_data();
    void captionOfALargeMemberBeforeItsWrite();
    void volumeShortenedWhileRead_data();
    void volumeShortenedWhileRead();
    void refusedMembers_data();
    void refusedMembers();
    void volumeChangedSinceListed_data();
    void volumeChangedSinceListed();
    void volumeReplacedDuringStart();

    void previewToggle();
    void zoomSequence();
    void previewSizingAndMembers();
    void previewWorldPalette();
    void keyThatClosedABox_data();
    void keyThatClosedABox();
    void pressWithMarkAllFiles();
    void previewOutlivesTheExtractor();
    void previewWithoutACurrentRow();

private:
    static frmvolextract* Open() { return OpenTool<frmvolextract>(&frmMain::mnuToolsvolextract_Click); }
    void CloseWindow();
    void ClosePreview();
    void WriteVolume(const QString& name, const std::vector<VolumeMember>& members);
    // A press and release on the volume's row of File1, as the user picks it.
    void Load(const QString& volume);
    // Makes `row` of List1 current and presses and releases a key there (Shift: it moves nothing).
    void KeyUpOn(int row);
    void Start();
    // Loads the volume, sets "PBMP -> BMP" as asked and "Mark All Files", and presses START.
    void ExtractAll(const QString& volume, bool convert);
    QString A(const QString& below = {}) const { return tree_->A(below); }
    QString B(const QString& below = {}) const { return tree_->B(below); }

    std::unique_ptr<FolderTree> tree_;
    std::unique_ptr<MessageAnswerer> messages_;
    frmvolextract* window_ = nullptr;
};

void VolExtractTest::init()
{
    tree_ = std::make_unique<FolderTree>(QStringList{"A/game", "A/empty", "B/out"}, "A/game");
    QVERIFY(tree_->IsValid());
    // In index order a compressed member, then two stored ones.
    WriteVolume("mixed.vol", {{"packed.dat", Text("squeezed"), 1},
                              {"first.txt", Text("one")},
                              {"Docs\\second.txt", Text("two")}});
    WriteVolume("PACKED.VOL", {{"a.lzh", Text("x"), 2}, {"b.lzh", Text("y"), 1}});
    QVERIFY(WriteBytes(A("game/notes.txt"), Text("not a volume")));
    messages_ = std::make_unique<MessageAnswerer>();
    window_ = Open();
    QVERIFY(window_);
    window_->Dir2->SetPath(B("out"));
}

void VolExtractTest::cleanup()
{
    CloseWindow();
    ClosePreview();
    messages_.reset();
    tree_.reset();
}

void VolExtractTest::CloseWindow()
{
    CloseTool<frmvolextract>();
    window_ = nullptr;
}

void VolExtractTest::ClosePreview()
{
    if (QPointer<frmImagePreview> preview = ToolWindowInstance<frmImagePreview>()) {
        FrameOf(preview)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void VolExtractTest::WriteVolume(const QString& name, const std::vector<VolumeMember>& members)
{
    QVERIFY(WriteBytes(A("game/" + name), VolumeBytes(members)));
    if (window_)
        window_->File1->SetPath(A("game"));
}

void VolExtractTest::Load(const QString& volume)
{
    FileListBox& list = *window_->File1;
    const QList<QListWidgetItem*> rows = list.findItems(volume, Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    const QPoint at = list.visualItemRect(rows.front()).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

void VolExtractTest::KeyUpOn(int row)
{
    ListBox& list = *window_->List1;
    list.setFocus();
    list.setCurrentRow(row, QItemSelectionModel::NoUpdate);
    QTest::keyPress(&list, Qt::Key_Shift);
    QTest::keyRelease(&list, Qt::Key_Shift);
}

void VolExtractTest::Start()
{
    window_->cmdconvert->click();
}

void VolExtractTest::ExtractAll(const QString& volume, bool convert)
{
    Load(volume);
    window_->Check2->setChecked(convert);
    window_->Check1->setChecked(true);
    Start();
}

void VolExtractTest::loadState()
{
    frmvolextract& w = *window_;
    QCOMPARE(w.windowTitle(), QString("VOL File Extractor"));
    auto* frame = FrameOf(&w);
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), Module1::MainForm->MdiArea());

    // Volumes of the source folder, one at a time; nothing loaded yet.
    QCOMPARE(Listed(*w.File1), (QStringList{"mixed.vol", "PACKED.VOL"}));
    QCOMPARE(w.File1->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(w.List1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(w.List2->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(w.List1->ListCount(), 0);
    QCOMPARE(w.List2->ListCount(), 0);
    QVERIFY(w.ListedMembers.empty());
    QVERIFY(!w.List2->isEnabled());
    QVERIFY(!w.cmdconvert->isEnabled());
    QVERIFY(!w.Check1->isChecked());
    QVERIFY(!w.Check2->isChecked());
    QCOMPARE(frmvolextract::Zoom, 1);

    const std::pair<QWidget*, QString> texts[] = {
        {w.Label1, "Mark All Files"}, {w.Label3, "PBMP -> BMP"},       {w.Label4, "Files to Extract"},
        {w.Label5, "LZH Compressed Files"}, {w.Label6, "ZOOM"},        {w.Command1, "Image Preview: OFF"},
        {w.Command2, "X2"},          {w.Command3, "X3"},               {w.Command4, "X4"},
        {w.cmdconvert, "START"},
    };
    for (const auto& [control, text] : texts) {
        const auto* label = qobject_cast<QLabel*>(control);
        QCOMPARE(label ? label->text() : qobject_cast<QPushButton*>(control)->text(), text);
    }
    QVERIFY(w.Label5->font().bold());
    QCOMPARE(w.List1->parentWidget()->objectName(), QString("Frame1"));
    QCOMPARE(w.Command2->parentWidget()->objectName(), QString("Frame11"));

    // A folder change looks at List1, never at the files.
    w.Dir1->SetPath(A("game"));
    QVERIFY(!w.cmdconvert->isEnabled());

    // The keyboard's order, once START can take the focus (List2 never can).
    Load("mixed.vol");
    QCOMPARE(TabOrder(&w, w.Drive1), (QStringList{"Drive1", "Dir1", "File1", "Drive2", "Dir2", "Check1", "List1",
                                                  "Check2", "Command1", "Command2", "Command3", "Command4",
                                                  "cmdconvert"}));

    // Zoom starts at 1 at every load.
    frmvolextract::Zoom = 3;
    CloseWindow();
    window_ = Open();
    QCOMPARE(frmvolextract::Zoom, 1);
    QVERIFY(messages_->shown.isEmpty());
}

void VolExtractTest::storedAndCompressedMembers()
{
    frmvolextract& w = *window_;
    // An older, longer file of that name leaves none of its bytes behind.
    QVERIFY(WriteBytes(B("out/first.txt"), Text("an older and much longer file")));
    Load("mixed.vol");
    QCOMPARE(Listed(*w.List2), QStringList{"packed.dat"});
    QCOMPARE(Listed(*w.List1), (QStringList{"first.txt", "Docs\\second.txt"}));
    QCOMPARE(w.ListedMembers.size(), std::size_t(2));
    QCOMPARE(w.ListedMembers[0].Name, std::string("first.txt"));
    QVERIFY(w.cmdconvert->isEnabled());
    QVERIFY(!w.List2->isEnabled());
    QCOMPARE(w.VolPath, QDir::toNativeSeparators(A("game/mixed.vol")));

    Select(*w.List1, {"first.txt"});
    frmProgress& progress = *Module1::ProgressForm;
    ShowCounter counter;
    progress.installEventFilter(&counter);
    Start();
    QCOMPARE(ReadBytes(B("out/first.txt")), Text("one"));
    QCOMPARE(Tree(B("out")), QStringList{"first.txt"});
    QCOMPARE(progress.ProgressBar1->Max(), 1.0f);
    QCOMPARE(progress.ProgressBar1->Value(), 1.0f);
    // Unmarked once written.
    QVERIFY(SelectedRows(*w.List1).isEmpty());

    // Nothing marked: the progress window comes and goes, nothing is written.
    Start();
    progress.removeEventFilter(&counter);
    QCOMPARE(counter.shows, 2);
    QCOMPARE(counter.hides, 2);
    QCOMPARE(progress.ProgressBar1->Max(), 0.0f);
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QVERIFY(!progress.isVisible());
    QCOMPARE(Tree(B("out")), QStringList{"first.txt"});
    QVERIFY(messages_->shown.isEmpty());
}

void VolExtractTest::loadingVolumes()
{
    frmvolextract& w = *window_;
    // Compressed members only: nothing to extract.
    Load("PACKED.VOL");
    QCOMPARE(Listed(*w.List2), (QStringList{"a.lzh", "b.lzh"}));
    QCOMPARE(w.List1->ListCount(), 0);
    QVERIFY(!w.cmdconvert->isEnabled());

    // A second volume replaces both lists.
    Load("mixed.vol");
    QCOMPARE(Listed(*w.List2), QStringList{"packed.dat"});
    QCOMPARE(w.List1->ListCount(), 2);
    QVERIFY(w.cmdconvert->isEnabled());

    // Every press loads again, so marks go.
    Select(*w.List1, {"first.txt"});
    Load("mixed.vol");
    QVERIFY(SelectedRows(*w.List1).isEmpty());

    // Another folder leaves the volume loaded.
    w.Dir1->SetPath(A("empty"));
    QCOMPARE(w.List1->ListCount(), 2);
    QVERIFY(w.cmdconvert->isEnabled());
    w.Dir1->SetPath(A("game"));

    // A damaged volume: one message naming it, both lists empty, START disabled.
    ByteVector damaged = VolumeBytes({{"a.txt", Text("abc")}, {"b.txt", Text("de")}});
    damaged.resize(damaged.size() - 5); // the index's last entry is cut short
    WriteVolume("damaged.vol", {});
    QVERIFY(WriteBytes(A("game/damaged.vol"), damaged));
    Load("damaged.vol");
    QCOMPARE(messages_->shown.size(), 1);
    const QString text = messages_->shown.front().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(A("game/damaged.vol"))) && text.contains("damaged"),
             qPrintable(text));
    QCOMPARE(w.List1->ListCount(), 0);
    QCOMPARE(w.List2->ListCount(), 0);
    QVERIFY(w.ListedMembers.empty());
    QVERIFY(!w.cmdconvert->isEnabled());
}

void VolExtractTest::markAllFiles()
{
    frmvolextract& w = *window_;
    ListBox& list = *w.List1;
    // Set before a load: every new row is marked.
    w.Check1->setChecked(true);
    Load("mixed.vol");
    QCOMPARE(SelectedRows(list), (QList<int>{0, 1}));
    w.Check1->setChecked(false);
    QVERIFY(SelectedRows(list).isEmpty());

    // The user's click; the label beside it is a plain label.
    QTest::mouseClick(w.Check1, Qt::LeftButton, {}, w.Check1->rect().center());
    QCOMPARE(SelectedRows(list), (QList<int>{0, 1}));
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    QVERIFY(w.Check1->isChecked());

    // START leaves the box as it is.
    Start();
    QVERIFY(w.Check1->isChecked());
    QVERIFY(SelectedRows(list).isEmpty());
    QCOMPARE(Tree(B("out")), (QStringList{"Docs", "Docs/second.txt", "first.txt"}));

    // A press in the list while set clears it and every mark, the pressed row's too.
    w.Check1->setChecked(true);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    QVERIFY(!w.Check1->isChecked());
    QVERIFY(SelectedRows(list).isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    QCOMPARE(SelectedRows(list), QList<int>{1});
}

void VolExtractTest::extraction_data()
{
    QTest::addColumn<bool>("convert");
    QTest::newRow("PBMP -> BMP set") << true;
    QTest::newRow("PBMP -> BMP cleared") << false;
}

void VolExtractTest::extraction()
{
    QFETCH(bool, convert);
    frmvolextract& w = *window_;
    const ByteVector notAnImage = Text("BM this is an ordinary file");
    WriteVolume("skins.vol", {{"Skins\\Ice\\tile.bmp", Pbmp(5, 3, 1)},
                              {"Skins\\Ice\\Raw.BMP", notAnImage},
                              {"Skins\\notes.txt", Text("notes")},
                              {"top.bmp", Pbmp(4, 2, 2)}});
    // The user's own file of the temporary file's name stays as it is.
    QVERIFY(WriteBytes(B("out/temp.bmp"), Text("the user's own")));
    ExtractAll("skins.vol", convert);

    QCOMPARE(ReadBytes(B("out/Skins/notes.txt")), Text("notes"));
    QCOMPARE(ReadBytes(B("out/temp.bmp")), Text("the user's own"));
    if (convert) {
        QCOMPARE(ReadBytes(B("out/Skins/Ice/tile.bmp")), ExpectedBitmap(5, 3, 1));
        QCOMPARE(ReadBytes(B("out/top.bmp")), ExpectedBitmap(4, 2, 2));
        QCOMPARE(Tree(B("out")), (QStringList{"Skins", "Skins/Ice", "Skins/Ice/tile.bmp", "Skins/notes.txt",
                                              "temp.bmp", "top.bmp"}));
        // The rejected member: one message while it was at work, nothing under
        // its name, and a line in the run's closing message.
        QCOMPARE(messages_->Texts(),
                 (QStringList{"This is not a valid Rorazor Erivud file",
                              "1 member was not extracted:\nSkins\\Ice\\Raw.BMP (\"PBMP -> BMP\" refused it: "
                              "This is not a valid Rorazor Erivud file)"}));
        QCOMPARE(messages_->shown.front().progressCaption, QString("Progress - Skins\\Ice\\Raw.BMP"));
        // The raw bytes went through a temporary file at the top of the output folder.
        QCOMPARE(frmvolextract::infile, QDir::toNativeSeparators(B("out/temp_1.bmp")));
        // An ordinary viewer reads the result.
        const QImage image(B("out/Skins/Ice/tile.bmp"));
        QCOMPARE(image.size(), QSize(5, 3));
        const std::uint8_t first = Image(5, 3, 1).rows[0];
        QCOMPARE(image.pixel(0, 0), qRgb(first, first, first));
    } else {
        QCOMPARE(ReadBytes(B("out/Skins/Ice/tile.bmp")), Pbmp(5, 3, 1));
        QCOMPARE(ReadBytes(B("out/Skins/Ice/Raw.BMP")), notAnImage);
        QCOMPARE(ReadBytes(B("out/top.bmp")), Pbmp(4, 2, 2));
        QVERIFY(messages_->shown.isEmpty());
    }
    // Every row written is unmarked, the rejected one stays marked; the boxes as they were.
    QCOMPARE(SelectedRows(*w.List1), convert ? QList<int>{1} : QList<int>{});
    QVERIFY(w.Check1->isChecked());
    QCOMPARE(w.Check2->isChecked(), convert);
    QCOMPARE(Module1::ProgressForm->ProgressBar1->Value(), 4.0f);
}

void VolExtractTest::outputAtADriveRoot()
{
    frmvolextract& w = *window_;
    // Up to the drive's root, as the user opens its entry at the top of the list.
    QCOMPARE(w.Dir2->item(0)->data(DirListBox::FolderRole).toString(), tree_->DriveB());
    emit w.Dir2->itemDoubleClicked(w.Dir2->item(0));
    QCOMPARE(w.Dir2->Path(), QDir::toNativeSeparators(tree_->DriveB()));
    Load("mixed.vol");
    w.Check1->setChecked(true);
    Start();
    QCOMPARE(ReadBytes(B("first.txt")), Text("one"));
    QCOMPARE(ReadBytes(B("Docs/second.txt")), Text("two"));
    QVERIFY(messages_->shown.isEmpty());
}

void VolExtractTest::namesLeadingOutside()
{
    frmvolextract& w = *window_;
    WriteVolume("escape.vol", {{"..\\escape.txt", Text("out!")},
                               {"\\rooted.txt", Text("out!")},
                               {"C:\\drive.txt", Text("out!")},
                               {"Sub\\..\\..\\deep.bmp", Pbmp(2, 2)},
                               {"fine.txt", Text("in")}});
    const QString root = QFileInfo(tree_->DriveA()).path();
    const QStringList before = Tree(root);
    ExtractAll("escape.vol", true);

    // Only the sound member is written; nothing anywhere else in the tree.
    QStringList after = Tree(root);
    after.removeAll("B/out/fine.txt");
    QCOMPARE(after, before);
    QCOMPARE(ReadBytes(B("out/fine.txt")), Text("in"));
    // One message for the run, naming each with its reason; those rows stay marked.
    QCOMPARE(messages_->shown.size(), 1);
    QCOMPARE(messages_->shown.front().text,
             QString("4 members were not extracted, because their names would lead outside the output folder:\n"
                     "..\\escape.txt (it has a level \"..\")\n"
                     "\\rooted.txt (it begins with \"\\\")\n"
                     "C:\\drive.txt (it holds the drive \"C:\")\n"
                     "Sub\\..\\..\\deep.bmp (it has a level \"..\")"));
    QVERIFY(!messages_->shown.front().progressVisible);
    QCOMPARE(SelectedRows(*w.List1), (QList<int>{0, 1, 2, 3}));

    // Nor does the preview create anything for them.
    w.Command1->click();
    for (int row = 0; row < 4; ++row)
        KeyUpOn(row);
    after = Tree(root);
    after.removeAll("B/out/fine.txt");
    QCOMPARE(after, before);
}

void VolExtractTest::membersSharingAnOutput_data()
{
    extraction_data();
}

void VolExtractTest::membersSharingAnOutput()
{
    QFETCH(bool, convert);
    frmvolextract& w = *window_;
    WriteVolume("twice.vol", {{"same.txt", Text("first")},
                              {"same.txt", Text("second")},
                              {"d\\same.txt", Text("first d")},
                              {"d/same.txt", Text("second d")},
                              {"caf\xc3\xa9.txt", Text("UTF-8")},     // "café.txt" in UTF-8
                              {"caf\xe9.txt", Text("code page")},     // and in code page 1252
                              {"Case.txt", Text("upper")},
                              {"case.txt", Text("lower")},
                              {"pic.bmp", Pbmp(2, 2, 1)},
                              {"pic.bmp", Pbmp(3, 3, 2)}});
    ExtractAll("twice.vol", convert);

    // The first of each pair is kept; letter case makes two files.
    QCOMPARE(ReadBytes(B("out/same.txt")), Text("first"));
    QCOMPARE(ReadBytes(B("out/d/same.txt")), Text("first d"));
    QCOMPARE(ReadBytes(B(QString::fromUtf8("out/caf\xc3\xa9.txt"))), Text("UTF-8"));
    QCOMPARE(ReadBytes(B("out/Case.txt")), Text("upper"));
    QCOMPARE(ReadBytes(B("out/case.txt")), Text("lower"));
    QCOMPARE(ReadBytes(B("out/pic.bmp")), convert ? ExpectedBitmap(2, 2, 1) : Pbmp(2, 2, 1));
    QCOMPARE(Tree(B("out")), (QStringList{"Case.txt", QString::fromUtf8("caf\xc3\xa9.txt"), "case.txt", "d",
                                          "d/same.txt", "pic.bmp", "same.txt"}));
    // One message for the run names those left out and the file each would have replaced.
    auto line = [this](const QString& name, const QString& file) {
        return name + " (it would be written over \"" + QDir::toNativeSeparators(B("out/" + file)) +
               "\", which a member before it wrote)";
    };
    const QString cafe = QString::fromUtf8("caf\xc3\xa9.txt");
    const QStringList expected = {"4 members were not extracted:", line("same.txt", "same.txt"),
                                  line("d/same.txt", "d/same.txt"), line(cafe, cafe), line("pic.bmp", "pic.bmp")};
    QCOMPARE(messages_->Texts(), QStringList{expected.join('\n')});
    // Their rows stay marked; every other row is unmarked.
    QCOMPARE(SelectedRows(*w.List1), (QList<int>{1, 3, 5, 9}));
}

// U+FEFF at the start of a member's name is a character of it, not a
// byte-order mark: the member writes a file of its own name's bytes.
void VolExtractTest::nameThatBeginsWithFeff()
{
    frmvolextract& w = *window_;
    const QString feff = QString(QChar(0xFEFF)) + "a.txt";
    WriteVolume("feff.vol", {{"a.txt", Text("AA")}, {"\xef\xbb\xbf" "a.txt", Text("BB")}});
    QVERIFY(WriteBytes(B("out/a.txt"), Text("the user's own")));
    Load("feff.vol");
    QCOMPARE(Listed(*w.List1), (QStringList{"a.txt", feff}));

    // Alone, it leaves the file without the mark as it was.
    Select(*w.List1, {feff});
    Start();
    QCOMPARE(RawNames(B("out")), (QByteArrayList{"a.txt", "\xef\xbb\xbf" "a.txt"}));
    QCOMPARE(ReadBytes(B("out/a.txt")), Text("the user's own"));
    QCOMPARE(ReadBytes(B("out/") + feff), Text("BB"));

    // Both at once: two files, each with its own member's bytes, and no message.
    QVERIFY(QFile::remove(B("out/") + feff));
    w.Check1->setChecked(true);
    Start();
    QCOMPARE(RawNames(B("out")), (QByteArrayList{"a.txt", "\xef\xbb\xbf" "a.txt"}));
    QCOMPARE(ReadBytes(B("out/a.txt")), Text("AA"));
    QCOMPARE(ReadBytes(B("out/") + feff), Text("BB"));
    QVERIFY(messages_->shown.isEmpty());
    QCOMPARE(SelectedRows(*w.List1), QList<int>{});
}

void VolExtractTest::memberThatIsItsVolume()
{
    // Extracted into the volume's own folder, a member named like the volume
    // would take its place; the volume stays whole and the member is named.
    frmvolextract& w = *window_;
    WriteVolume("self.vol", {{"self.vol", Text("member")}, {"other.txt", Text("other")}});
    const auto volume = ReadBytes(A("game/self.vol"));
    w.Dir2->SetPath(A("game"));
    ExtractAll("self.vol", false);

    QCOMPARE(ReadBytes(A("game/self.vol")), volume);
    QCOMPARE(ReadBytes(A("game/other.txt")), Text("other"));
    QCOMPARE(messages_->Texts(),
             QStringList{"1 member was not extracted:\nself.vol (its file would be the volume it is read from)"});
    QCOMPARE(SelectedRows(*w.List1), QList<int>{0});
}

void VolExtractTest::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<QString>("named"); // the path the message names
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("left"); // what the output folder holds afterwards
    const QString readOnly = "the file is read-only";
    const QString notAFile = "it is not an ordinary file";
    QTest::newRow("read-only bitmap, converted") << "read-only a.bmp" << true << "out/a.bmp" << readOnly
                                                 << QStringList{"a.bmp"};
    QTest::newRow("read-only bitmap, stored") << "read-only a.bmp" << false << "out/a.bmp" << readOnly
                                              << QStringList{"a.bmp"};
    QTest::newRow("file the user may not write") << "unwritable a.bmp" << false << "out/a.bmp" << readOnly
                                                 << QStringList{"a.bmp"};
    QTest::newRow("named pipe, converted") << "pipe a.bmp" << true << "out/a.bmp" << notAFile << QStringList{"a.bmp"};
    QTest::newRow("named pipe, stored") << "pipe a.bmp" << false << "out/a.bmp" << notAFile << QStringList{"a.bmp"};
    QTest::newRow("device, stored") << "device a.bmp" << false << "out/a.bmp" << notAFile << QStringList{"a.bmp"};
    QTest::newRow("file in place of a folder") << "file b" << false << "out/b/" << "a file of that name is in the way"
                                               << QStringList{"a.bmp", "b"};
    QTest::newRow("output folder removed") << "no out" << false << "out/a.bmp" << "its folder does not exist"
                                           << QStringList{};
}

void VolExtractTest::outputThatCannotBeWritten()
{
    QFETCH(QString, blocker);
    QFETCH(bool, convert);
    QFETCH(QString, named);
    QFETCH(QString, reason);
    QFETCH(QStringList, left);
    frmvolextract& w = *window_;
    WriteVolume("three.vol", {{"a.bmp", Pbmp(2, 2)}, {"b\\c.txt", Text("c")}, {"d.txt", Text("d")}});
    Load("three.vol");
    const QByteArray a = QFile::encodeName(B("out/a.bmp"));
    if (blocker == "read-only a.bmp") {
        QVERIFY(WriteBytes(B("out/a.bmp"), Text("old")));
        QVERIFY(QFile::setPermissions(B("out/a.bmp"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (blocker == "unwritable a.bmp") {
        if (::geteuid() == 0)
            QSKIP("The system lets root write every file; the member rules test asks as another user.");
        // Its group may write it, its owner may not: the mode alone does not say.
        QVERIFY(WriteBytes(B("out/a.bmp"), Text("old")));
        QVERIFY(::chmod(a.constData(), 0464) == 0);
    } else if (blocker == "pipe a.bmp") {
        QVERIFY(::mkfifo(a.constData(), 0666) == 0);
    } else if (blocker == "device a.bmp") {
        // The numbers of the system's null device.
        if (::mknod(a.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("No device can be made here (it takes root, in a system that allows it).");
    } else if (blocker == "file b") {
        QVERIFY(WriteBytes(B("out/b"), Text("in the way")));
    } else {
        QVERIFY(QDir(B("out")).removeRecursively());
    }
    struct stat before {};
    const bool existed = ::lstat(a.constData(), &before) == 0;
    w.Check2->setChecked(convert);
    w.Check1->setChecked(true);
    Start();

    // One message naming the path and the reason; the run stopped there and ended as every run does.
    QCOMPARE(messages_->shown.size(), 1);
    const QString text = messages_->shown.front().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(B(named))) && text.contains(reason) && text.contains("stopped"),
             qPrintable(text));
    QVERIFY(!messages_->shown.front().progressVisible);
    QCOMPARE(Module1::ProgressForm->windowTitle(), QString("Progress"));
    // Files written before it stay; nothing half-written or temporary is left.
    QCOMPARE(Tree(B("out")), left);
    // What stood in the way stays as it was.
    struct stat after {};
    if (existed) {
        QVERIFY(::lstat(a.constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }
    if (blocker == "read-only a.bmp" || blocker == "unwritable a.bmp")
        QCOMPARE(ReadBytes(B("out/a.bmp")), Text("old"));
    else if (blocker == "file b")
        QCOMPARE(ReadBytes(B("out/a.bmp")), Pbmp(2, 2));
}

void VolExtractTest::fullOutputWhileConverting()
{
    frmvolextract& w = *window_;
    // Each member (324 bytes) fits; each bitmap (1334 bytes) does not.
    std::vector<VolumeMember> members;
    for (int i = 0; i < 40; ++i)
        members.push_back({QString("m%1.bmp").arg(i, 2, 10, QChar('0')).toStdString(), Pbmp(16, 16, i)});
    WriteVolume("many.vol", members);
    Load("many.vol");
    w.Check2->setChecked(true);
    w.Check1->setChecked(true);
    {
        const FileSizeLimit full(1000);
        QVERIFY(full.Active());
        Start();
    }

    // One message, at the first member, as when a plain member cannot be written.
    QCOMPARE(messages_->shown.size(), 1);
    const QString text = messages_->shown.front().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(B("out/m00.bmp"))) && text.contains("stopped"), qPrintable(text));
    QVERIFY(!messages_->shown.front().progressVisible);
    QVERIFY(Tree(B("out")).isEmpty());
    QCOMPARE(SelectedRows(*w.List1).size(), 40);
}

// The conversion cannot write its bitmap, and its temporary file cannot be
// deleted either: the run's one message names both.
void VolExtractTest::temporaryFileThatStaysIsNamed()
{
    frmvolextract& w = *window_;
    // The member (324 bytes) fits, its bitmap (1334 bytes) does not.
    WriteVolume("world.vol", {{"w.bmp", Pbmp(16, 16, 1, WorldPaletteId)}});
    Load("world.vol");
    // While the chooser is up the temporary file has been read; a folder
    // that is not empty then takes its place, which no deletion of a file removes.
    auto answered = WhenModal([this](QWidget* modal) {
        QVERIFY(QFile::remove(B("out/temp.bmp")));
        QVERIFY(QDir().mkpath(B("out/temp.bmp/inside")));
        qobject_cast<Dialog*>(modal)->OKButton->click();
    });
    w.Check2->setChecked(true);
    w.Check1->setChecked(true);
    {
        const FileSizeLimit full(1000);
        QVERIFY(full.Active());
        Start();
    }
    QVERIFY(*answered);

    QCOMPARE(messages_->shown.size(), 1);
    const QString text = messages_->shown.front().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(B("out/w.bmp"))) && text.contains("stopped"), qPrintable(text));
    QVERIFY2(text.contains("Cannot delete the temporary file \"" + QDir::toNativeSeparators(B("out/temp.bmp")) + "\""),
             qPrintable(text));
    QCOMPARE(Tree(B("out")), (QStringList{"temp.bmp", "temp.bmp/inside"}));
}

void VolExtractTest::captionOfALargeMemberBeforeItsWrite_data()
{
    extraction_data();
}

// Thirty small members, then a large one that is written, or put into its
// conversion's temporary file, without any progress to tell. The pacer's clock
// stands still, so every caption comes less than a frame after the last
// drawing: the small members' captions wait, the large one's is drawn before
// its bytes go anywhere.
void VolExtractTest::captionOfALargeMemberBeforeItsWrite()
{
    QFETCH(bool, convert);
    static const qint64 stoodStill = 1'000'000'000'000;
    FramePacer::SetClock([] { return stoodStill; });
    const auto clockBack = qScopeGuard([] { FramePacer::SetClock(nullptr); });
    std::vector<VolumeMember> members;
    QStringList small;
    for (int i = 0; i < 30; ++i) {
        small.append(QString("s%1.txt").arg(i, 2, 10, QChar('0')));
        members.push_back({small.back().toStdString(), Text("small")});
    }
    const QString large = convert ? "large.bmp" : "large.dat";
    members.push_back({large.toStdString(), convert ? Pbmp(2048, 2048) : ByteVector(5 << 20, 7)});
    WriteVolume("large.vol", members);
    Load("large.vol");

    // What the screen shows as its title, and what the output folder held when the first title came.
    QWindow* screen = Module1::ProgressForm->windowHandle();
    QVERIFY(screen);
    QStringList onScreen;
    QStringList writtenThen;
    const auto watch = connect(screen, &QWindow::windowTitleChanged, [&](const QString& title) {
        onScreen.append(title);
        if (onScreen.size() == 1)
            writtenThen = Tree(B("out"));
    });
    window_->Check2->setChecked(convert);
    window_->Check1->setChecked(true);
    Start();
    disconnect(watch);

    QCOMPARE(onScreen, (QStringList{"Progress - " + large, "Progress"}));
    QCOMPARE(writtenThen, small);
    QCOMPARE(ReadBytes(B("out/") + large).size(), convert ? ExpectedBitmap(2048, 2048).size() : std::size_t(5 << 20));
    QVERIFY(messages_->shown.isEmpty());
}

void VolExtractTest::volumeShortenedWhileRead_data()
{
    extraction_data();
}

void VolExtractTest::volumeShortenedWhileRead()
{
    QFETCH(bool, convert);
    frmvolextract& w = *window_;
    // Large enough to be mapped rather than copied, so that a shorter volume
    // gives zeros where the cut bytes were.
    const ByteVector big = Pbmp(1000, 1000, 4);
    WriteVolume("cut.vol", {{"first.txt", Text("one")}, {"big.bmp", big}, {"last.txt", Text("last")}});
    QVERIFY(WriteBytes(B("out/big.bmp"), Text("an older file")));
    Load("cut.vol");
    const VolDirectoryEntry& entry = w.ListedMembers.at(1);
    // The member's data follows its record's 8-byte head; the cut lies inside its last page.
    const qint64 end = qint64(entry.DataOffset) + 8 + entry.Size;
    const qint64 cut = end - 24;
    QVERIFY(cut / ::sysconf(_SC_PAGESIZE) == (end - 1) / ::sysconf(_SC_PAGESIZE));

    // Cut once START has read the member and before it writes it.
    int cuts = 0;
    const auto connection = connect(&w, &frmvolextract::Extracting, [&](const QString& Name) {
        if (Name == "big.bmp")
            cuts += QFile::resize(A("game/cut.vol"), cut) ? 1 : 100;
    });
    w.Check2->setChecked(convert);
    w.Check1->setChecked(true);
    Start();
    disconnect(connection);
    QCOMPARE(cuts, 1);

    // One message naming the volume; nothing of the member written, the older file kept.
    QCOMPARE(messages_->Texts(), QStringList{"Cannot read \"" + QDir::toNativeSeparators(A("game/cut.vol")) +
                                             "\": it became shorter while it was read.\n\nThe extraction stopped "
                                             "there; the members written before it are kept."});
    QCOMPARE(ReadBytes(B("out/big.bmp")), Text("an older file"));
    QCOMPARE(ReadBytes(B("out/first.txt")), Text("one"));
    QCOMPARE(Tree(B("out")), (QStringList{"big.bmp", "first.txt"}));
    // The run stopped there: the rows not extracted stay marked.
    QCOMPARE(SelectedRows(*w.List1), (QList<int>{1, 2}));
}

void VolExtractTest::refusedMembers_data()
{
    QTest::addColumn<ByteVector>("member");
    QTest::addColumn<QString>("told"); // the conversion's message
    ByteVector headless = Text("PBMP");
    headless.resize(11, 0x20);
    QTest::newRow("too short") << headless
                               << "Cannot convert \"Skins\\bad.bmp\": the file is only 11 bytes long, too short for "
                                  "its 44-byte header.";
    QTest::newRow("no PBMP") << Text("BM an ordinary bitmap") << "This is not a valid Rorazor Erivud file";
    ByteVector narrow = Pbmp(2, 2);
    narrow[20] = 0; // the width's lowest byte: 0 pixels wide
    QTest::newRow("damaged head") << narrow
                                  << "Cannot convert \"Skins\\bad.bmp\": its width is 0 pixels, but a width must be "
                                     "from 1 to 32764 pixels.";
}

void VolExtractTest::refusedMembers()
{
    QFETCH(ByteVector, member);
    QFETCH(QString, told);
    frmvolextract& w = *window_;
    WriteVolume("refused.vol",
                {{"first.bmp", Pbmp(2, 2)}, {"Skins\\bad.bmp", member}, {"last.txt", Text("last")}});
    ExtractAll("refused.vol", true);

    // Told under the member's name as listed, then listed with the members not
    // extracted; its row alone stays marked, the run went on.
    QString reason = told;
    reason.chop(told.endsWith('.') ? 1 : 0);
    QCOMPARE(messages_->Texts(),
             (QStringList{told, "1 member was not extracted:\nSkins\\bad.bmp (\"PBMP -> BMP\" refused it: " + reason +
                                    ")"}));
    QCOMPARE(SelectedRows(*w.List1), QList<int>{1});
    QCOMPARE(ReadBytes(B("out/first.bmp")), ExpectedBitmap(2, 2));
    QCOMPARE(ReadBytes(B("out/last.txt")), Text("last"));
    QCOMPARE(Tree(B("out")), (QStringList{"Skins", "first.bmp", "last.txt"}));

    // The preview tells the same, and shows no picture.
    w.Command1->click();
    KeyUpOn(0);
    QCOMPARE(ToolWindowInstance<frmImagePreview>()->PictureSize, (BitmapSize{2, 2}));
    messages_->shown.clear();
    KeyUpOn(1);
    QCOMPARE(messages_->Texts(), QStringList{told});
    QCOMPARE(ToolWindowInstance<frmImagePreview>()->PictureSize, BitmapSize{});
    QCOMPARE(Tree(B("out")), (QStringList{"Skins", "first.bmp", "last.txt"}));
}

void VolExtractTest::volumeChangedSinceListed_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another volume renamed over it") << "rename";
    QTest::newRow("another volume written over it in place") << "in place";
    QTest::newRow("the same size written again") << "same size";
}

// START and the preview read only the volume that was listed: once another
// file has taken its place, or it has been written since, they write and
// show nothing of it and say so once, the marks kept, until it is listed again.
void VolExtractTest::volumeChangedSinceListed()
{
    QFETCH(QString, change);
    frmvolextract& w = *window_;
    const QString volume = A("game/test.VOL");
    WriteVolume("test.VOL", {{"Skins\\a.bmp", Pbmp(4, 4)}, {"b.txt", ByteVector(64, 'B')}});
    const std::vector<VolumeMember> other = {
        {"readme.txt", ByteVector(100, 'R')}, {"secret.txt", Text("secret")}, {"c.txt", Text("c")}};
    Load("test.VOL");
    w.Command1->click();
    KeyUpOn(0);
    frmImagePreview& preview = *ToolWindowInstance<frmImagePreview>();
    QCOMPARE(preview.PictureSize, (BitmapSize{4, 4}));
    QVERIFY(QDir(B("out/Skins")).removeRecursively());

    if (change == "rename") {
        QVERIFY(WriteBytes(A("game/other.VOL"), VolumeBytes(other)));
        QCOMPARE(::rename(QFile::encodeName(A("game/other.VOL")).constData(), QFile::encodeName(volume).constData()),
                 0);
    } else if (change == "in place") {
        QVERIFY(WriteBytes(volume, VolumeBytes(other)));
    } else {
        // Other bytes of the same length, written later (set, as the clock may not have moved).
        // b.txt's bytes follow its record's 8-byte head.
        ByteVector bytes = ReadBytes(volume);
        const auto data = bytes.begin() + w.ListedMembers.at(1).DataOffset + 8;
        std::fill(data, data + 64, 'X');
        QVERIFY(WriteBytes(volume, bytes));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(volume).constData(), &status), 0);
        const timespec later[2] = {status.st_atim, {status.st_mtim.tv_sec + 1, status.st_mtim.tv_nsec}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(volume).constData(), later, 0), 0);
    }
    const QString changed = "The volume \"" + QDir::toNativeSeparators(volume) +
                            "\" has changed since it was listed. Select it in the list of files again to list "
                            "its members anew.";

    ShowCounter shows;
    Module1::ProgressForm->installEventFilter(&shows);
    w.Check1->setChecked(true);
    Start();
    Module1::ProgressForm->removeEventFilter(&shows);
    QCOMPARE(messages_->Texts(), QStringList{changed});
    QCOMPARE(shows.shows, 0);
    QCOMPARE(Tree(B("out")), QStringList{});
    QCOMPARE(SelectedRows(*w.List1), (QList<int>{0, 1}));

    // The preview: no folder, no temporary file, and no picture rather than the last one.
    messages_->shown.clear();
    KeyUpOn(0);
    QCOMPARE(messages_->Texts(), QStringList{changed});
    QCOMPARE(preview.PictureSize, BitmapSize{});
    QVERIFY(preview.Image1->Picture().isNull());
    QCOMPARE(Tree(B("out")), QStringList{});

    // Listed again, it is extracted as it now is.
    messages_->shown.clear();
    Load("test.VOL");
    Start();
    QVERIFY(messages_->shown.isEmpty());
    if (change == "same size") {
        QCOMPARE(ReadBytes(B("out/b.txt")), ByteVector(64, 'X'));
    } else {
        QCOMPARE(Tree(B("out")), (QStringList{"c.txt", "readme.txt", "secret.txt"}));
        QCOMPARE(ReadBytes(B("out/readme.txt")), ByteVector(100, 'R'));
    }
}

// Another volume put in the listed one's place while START runs: the members
// after that are not read from it, and the run stops there with the message.
void VolExtractTest::volumeReplacedDuringStart()
{
    frmvolextract& w = *window_;
    const QString volume = A("game/test.VOL");
    WriteVolume("test.VOL", {{"a.txt", ByteVector(16, 'A')}, {"b.txt", ByteVector(64, 'B')}});
    QVERIFY(WriteBytes(A("game/other.VOL"), VolumeBytes({{"readme.txt", ByteVector(100, 'R')}})));
    Load("test.VOL");
    int renames = 0;
    const auto connection = connect(&w, &frmvolextract::Extracting, [&](const QString& Name) {
        if (Name == "a.txt")
            renames += ::rename(QFile::encodeName(A("game/other.VOL")).constData(),
                                QFile::encodeName(volume).constData()) == 0 ? 1 : 100;
    });
    w.Check1->setChecked(true);
    Start();
    disconnect(connection);
    QCOMPARE(renames, 1);

    QCOMPARE(messages_->Texts(),
             QStringList{"The volume \"" + QDir::toNativeSeparators(volume) +
                         "\" has changed since it was listed. Select it in the list of files again to list its "
                         "members anew.\n\nThe extraction stopped there; the members written before it are kept."});
    QCOMPARE(Tree(B("out")), QStringList{"a.txt"});
    QCOMPARE(ReadBytes(B("out/a.txt")), ByteVector(16, 'A'));
    QCOMPARE(SelectedRows(*w.List1), QList<int>{1});
}

void VolExtractTest::previewToggle()
{
    frmvolextract& w = *window_;
    QMdiSubWindow* extractor = FrameOf(&w);
    w.Command1->click();
    QCOMPARE(w.Command1->text(), QString("Image Preview: ON"));
    frmImagePreview* preview = ToolWindowInstance<frmImagePreview>();
    QVERIFY(preview);
    QCOMPARE(preview->objectName(), QString("frmImagePreview"));
    QCOMPARE(preview->windowTitle(), QString("Image Preview"));
    QMdiSubWindow* frame = FrameOf(preview);
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), Module1::MainForm->MdiArea());
    QVERIFY(frame->isVisible());
    // A tool-window frame with a close box only, not resizable.
    QVERIFY(frame->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(frame->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(frame->minimumSize(), frame->maximumSize());
    // Design size, no picture, 2 pixels right of the extractor with top edges level.
    QVERIFY(AtDesignDpi());
    QCOMPARE(preview->size(), QSize(312, 213));
    QCOMPARE(preview->Image1->geometry(), QRect(0, 0, 289, 193));
    QVERIFY(preview->Image1->Picture().isNull());
    QCOMPARE(preview->PictureSize, BitmapSize{});
    QCOMPARE(frame->pos(), QPoint(extractor->geometry().right() + 1 + 2, extractor->y()));
    // Switching on previews nothing yet.
    QVERIFY(!QDir(B("out")).entryList(QDir::Files).size());

    // Off closes it; on again opens an empty one.
    w.Command1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w.Command1->text(), QString("Image Preview: OFF"));
    QVERIFY(!ToolWindowInstance<frmImagePreview>());
    w.Command1->click();
    QVERIFY(ToolWindowInstance<frmImagePreview>());
    QVERIFY(ToolWindowInstance<frmImagePreview>()->Image1->Picture().isNull());

    // Its close box: off again, and a key release previews nothing.
    FrameOf(ToolWindowInstance<frmImagePreview>())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ToolWindowInstance<frmImagePreview>());
    QCOMPARE(w.Command1->text(), QString("Image Preview: OFF"));
    WriteVolume("one.vol", {{"a.bmp", Pbmp(4, 4)}});
    Load("one.vol");
    KeyUpOn(0);
    QVERIFY(!ToolWindowInstance<frmImagePreview>());
    QVERIFY(QDir(B("out")).entryList(QDir::Files).isEmpty());
    QVERIFY(messages_->shown.isEmpty());
}

void VolExtractTest::zoomSequence()
{
    frmvolextract& w = *window_;
    // Zoom changes whether the preview is open or not.
    QPushButton* button[] = {nullptr, nullptr, w.Command2, w.Command3, w.Command4};
    const std::pair<int, int> steps[] = {{2, 2}, {2, 1}, {3, 3}, {2, 2}, {4, 4}, {4, 1}};
    QCOMPARE(frmvolextract::Zoom, 1);
    for (const auto& [factor, zoom] : steps) {
        button[factor]->click();
        QCOMPARE(frmvolextract::Zoom, zoom);
    }
    QVERIFY(!ToolWindowInstance<frmImagePreview>());
}

void VolExtractTest::previewSizingAndMembers()
{
    frmvolextract& w = *window_;
    WriteVolume("art.vol", {{"Skins\\Ice\\tile.BMP", Pbmp(64, 32, 3)},
                            {"readme.txt", Text("words")},
                            {"xbmp", Pbmp(8, 4, 5)},
                            {"bad.bmp", Text("no image at all")}});
    QVERIFY(WriteBytes(B("out/temp1.bmp"), Text("mine")));
    Load("art.vol");
    w.Command1->click();
    frmImagePreview& preview = *ToolWindowInstance<frmImagePreview>();
    QMdiSubWindow& frame = *FrameOf(&preview);
    const QPoint place = frame.pos();

    // 64 x 32 at zoom 1: the picture, its control and the window's inside are
    // all that size, inside the frame that Qt draws.
    KeyUpOn(0);
    auto sized = [&](QSize inside) {
        QCOMPARE(preview.Image1->geometry(), QRect(QPoint(0, 0), inside));
        QCOMPARE(preview.size(), inside);
        QCOMPARE(frame.contentsRect().size(), inside);
        QCOMPARE(frame.size(), inside.grownBy(frame.contentsMargins()));
        QVERIFY(frame.contentsMargins().top() > frame.contentsMargins().bottom()); // a title bar
        QCOMPARE(frame.pos(), place);
    };
    QCOMPARE(preview.PictureSize, (BitmapSize{64, 32}));
    sized(QSize(64, 32));
    QCOMPARE(preview.Image1->Picture().size(), QSize(64, 32));
    const std::uint8_t grey = Image(64, 32, 3).rows[1 * 64 + 2];
    QCOMPARE(preview.Image1->Picture().toImage().pixel(2, 1), qRgb(grey, grey, grey));
    // The folders of its name exist; no temporary file is left, the user's own is kept.
    QVERIFY(QDir(B("out/Skins/Ice")).exists());
    QCOMPARE(QDir(B("out")).entryList(QDir::Files), QStringList{"temp1.bmp"});
    QCOMPARE(ReadBytes(B("out/temp1.bmp")), Text("mine"));
    QCOMPARE(frmvolextract::infile, QDir::toNativeSeparators(B("out/temp1_1.bmp")));

    // X2 stretches the picture on show, drawn pixel for pixel.
    w.Command2->click();
    sized(QSize(128, 64));
    QCOMPARE(preview.Image1->grab().toImage().pixel(5, 3), qRgb(grey, grey, grey));
    QCOMPARE(preview.PictureSize, (BitmapSize{64, 32}));

    // Not a "bmp" name: nothing written, the picture stays.
    KeyUpOn(1);
    QCOMPARE(preview.PictureSize, (BitmapSize{64, 32}));
    QCOMPARE(QDir(B("out")).entryList(QDir::Files), QStringList{"temp1.bmp"});
    // "xbmp" is taken for a Rorazor Erivud; "PBMP -> BMP" plays no part.
    w.Check2->setChecked(true);
    KeyUpOn(2);
    QCOMPARE(preview.PictureSize, (BitmapSize{8, 4}));
    QCOMPARE(preview.Image1->geometry(), QRect(0, 0, 16, 8));

    // A rejected member: its message, then no picture rather than the last one.
    KeyUpOn(3);
    QCOMPARE(messages_->Texts(), QStringList{"This is not a valid Rorazor Erivud file"});
    QCOMPARE(preview.PictureSize, BitmapSize{});
    QVERIFY(preview.Image1->Picture().isNull());
    QCOMPARE(preview.size(), QSize(0, 0));
    QCOMPARE(QDir(B("out")).entryList(QDir::Files), QStringList{"temp1.bmp"});
}

void VolExtractTest::previewWorldPalette()
{
    frmvolextract& w = *window_;
    WriteVolume("world.vol", {{"world.bmp", Pbmp(4, 4, 1, WorldPaletteId)}});
    Load("world.vol");
    w.Command1->click();
    // The chooser at every preview, starting at "Grey" each time.
    for (int time = 0; time < 2; ++time) {
        QString shownAt;
        auto answered = WhenModal([&shownAt](QWidget* modal) {
            auto* chooser = qobject_cast<Dialog*>(modal);
            QVERIFY(chooser);
            shownAt = chooser->Combo1->currentText();
            chooser->OKButton->click();
        });
        KeyUpOn(0);
        QVERIFY(*answered);
        QCOMPARE(shownAt, QString("Grey"));
        QCOMPARE(ToolWindowInstance<frmImagePreview>()->PictureSize, (BitmapSize{4, 4}));
    }
}

void VolExtractTest::keyThatClosedABox_data()
{
    QTest::addColumn<bool>("world"); // the chooser opens, else the conversion's message
    QTest::newRow("palette chooser") << true;
    QTest::newRow("not a Rorazor Erivud") << false;
}

void VolExtractTest::keyThatClosedABox()
{
    QFETCH(bool, world);
    frmvolextract& w = *window_;
    WriteVolume("box.vol", {{"a.bmp", world ? Pbmp(4, 4, 1, WorldPaletteId) : Text("no image at all")}});
    Load("box.vol");
    w.Command1->click();
    ListBox& list = *w.List1;

    // Every chooser that opens is closed by Enter pressed on it, as the user does.
    int choosers = 0;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&choosers] {
        auto* chooser = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        ++choosers;
        QTest::keyPress(chooser, Qt::Key_Return);
        if (chooser->isVisible())
            chooser->reject();
    });
    poll.start();
    auto boxes = [&] { return choosers + messages_->shown.size(); };

    KeyUpOn(0);
    QCOMPARE(boxes(), 1);
    // The release of that Enter arrives at the list: no key of the list's, no box again.
    QTest::keyRelease(&list, Qt::Key_Return);
    QCOMPARE(boxes(), 1);
    // A key pressed and released in the list previews as before.
    QTest::keyClick(&list, Qt::Key_Shift);
    QCOMPARE(boxes(), 2);
}

void VolExtractTest::pressWithMarkAllFiles()
{
    frmvolextract& w = *window_;
    WriteVolume("two.vol", {{"a.bmp", Pbmp(4, 2)}, {"b.bmp", Pbmp(6, 2)}});
    Load("two.vol");
    ListBox& list = *w.List1;
    for (bool previewOn : {false, true}) {
        if (previewOn)
            w.Command1->click();
        w.Check1->setChecked(true);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
        QVERIFY(!w.Check1->isChecked());
        QVERIFY(SelectedRows(list).isEmpty());
        QCOMPARE(list.ListIndex(), 1);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    }
    // The press previewed the row under the pointer.
    QCOMPARE(ToolWindowInstance<frmImagePreview>()->PictureSize, (BitmapSize{6, 2}));
}

void VolExtractTest::previewOutlivesTheExtractor()
{
    WriteVolume("one.vol", {{"a.bmp", Pbmp(40, 20)}});
    Load("one.vol");
    window_->Command1->click();
    KeyUpOn(0);
    QPointer<frmImagePreview> preview = ToolWindowInstance<frmImagePreview>();

    CloseWindow();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->PictureSize, (BitmapSize{40, 20}));

    // Loaded again: off, zoom 1, while the old preview stays; on moves it beside.
    window_ = Open();
    QCOMPARE(window_->Command1->text(), QString("Image Preview: OFF"));
    QCOMPARE(frmvolextract::Zoom, 1);
    FrameOf(window_)->move(10, 20);
    window_->Command1->click();
    QCOMPARE(ToolWindowInstance<frmImagePreview>(), preview);
    QCOMPARE(FrameOf(preview)->pos(), QPoint(FrameOf(window_)->geometry().right() + 3, 20));
    QCOMPARE(preview->PictureSize, (BitmapSize{40, 20}));

    // Closed after the extractor: no extractor comes back.
    CloseWindow();
    FrameOf(preview)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!preview);
    QVERIFY(!ToolWindowInstance<frmvolextract>());
    QVERIFY(Module1::MainForm->MdiArea()->subWindowList().isEmpty());
}

void VolExtractTest::previewWithoutACurrentRow()
{
    frmvolextract& w = *window_;
    w.Command1->click();
    KeyUpOn(0);
    QTest::mouseClick(w.List1->viewport(), Qt::LeftButton);
    Load("PACKED.VOL");
    KeyUpOn(0);
    QCOMPARE(ToolWindowInstance<frmImagePreview>()->PictureSize, BitmapSize{});
    QVERIFY(messages_->shown.isEmpty());
    QVERIFY(QDir(B("out")).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(VolExtractTest)
#include "frm_volextract_test.moc"
