/*
 * Exercises the drive, folder and file list boxes against a temporary tree whose folders stand in
 * for drives, together with the path joining and drive filtering they rely on. init builds the
 * tree, makes A/game the current folder, replaces the drive table and records message boxes;
 * cleanup undoes each of these. Tests chain the lists through their Change signals as an
 * application would, then drive them by clicks, keys and setters. They check the paths in native
 * form, the rows, the selections and how many messages were asked for.
 */
#include "controls/dir_list_box.h"
#include "controls/drive_list_box.h"
#include "controls/drives.h"
#include "controls/file_list_box.h"
#include "controls/list_message.h"
#include "controls/path_join.h"
#include "tests/test_support.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kestrava;
using kestrava::testing::DoubleClickRow;

namespace {

// A failed open fails the test, but QVERIFY2 returns only from this helper, so the caller goes on.
void MakeFile(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
}

// The items' own texts, top to bottom.
QStringList Entries(const QListWidget& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names.append(list.item(i)->text());
    return names;
}

// Asks FileListBox::Selected row by row, so the result is what the list itself reports.
QList<int> SelectedRows(const FileListBox& list)
{
    QList<int> rows;
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            rows.append(i);
    }
    return rows;
}

// The centre of a row in viewport coordinates, where QTest's mouse events have to be sent.
QPoint RowCentre(const QListWidget& list, int row)
{
    return list.visualItemRect(list.item(row)).center();
}

// Clicking through the viewport runs the list's own mouse handling, with its selection rules and
// modifiers, as for a user.
void ClickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {},
              Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(list.viewport(), button, modifiers, RowCentre(list, row));
}

// Gives -1 when no row has that text.
int RowOf(const QListWidget& list, const QString& text)
{
    return Entries(list).indexOf(text);
}

} // namespace

class ListControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void joinPath_data();
    void joinPath();
    void userDrivesLeaveOutSystemMounts_data();
    void userDrivesLeaveOutSystemMounts();
    void userDrivesOrder();

    void listsStartAtCurrentFolder();
    void filePatterns_data();
    void filePatterns();
    void fileListIsASnapshot();
    void extendedSelection();
    void singleSelection();
    void mouseDownComesAfterTheSelectionChange();

    void folderLevelsAndSubFolders();
    void sizedListShowsTheLevelsFromTheRoot();
    void openingAFolderEmitsChange();
    void driveChangeMovesToTheDrivesCurrentFolder();
    void drivesCurrentFolder_data();
    void drivesCurrentFolder();
    void aDriveInsideTheListsDriveIsOneOfItsFolders();
    void unreadableFolderGivesOneMessage();
    void unreadableDriveGivesOneMessage();

private:
    // With the default empty name it gives driveA_ followed by a separator, as JoinPath adds one.
    QString A(const QString& below = {}) const { return JoinPath(driveA_, below); }

    std::unique_ptr<QTemporaryDir> tree_;
    // driveA_ and driveB_ are folders of the tree that the drive table lists as drives.
    QString driveA_;
    QString driveB_;
    // Listed as a drive but never created, so choosing it fails.
    QString gone_;
    QString startFolder_;
    QStringList messages_;
    // Parent for lists that must be shown on screen; cleanup resets it first, so its lists are
    // deleted while the hook and drive table are still in place.
    std::unique_ptr<QWidget> window_;
};

void ListControlsTest::init()
{
    startFolder_ = QDir::currentPath();
    tree_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tree_->isValid());
    const QString top = tree_->path();
    driveA_ = top + "/A";
    driveB_ = top + "/B";
    gone_ = top + "/gone";
    // A/game holds sub-folders differing in case, a hidden one and a folder named like a picture,
    // to test sorting, hiding, and that folders never appear among files.
    for (const char* folder : {"A/game/alpha", "A/game/Beta", "A/game/Zeta", "A/game/.hidden", "A/game/dir.bmp",
                                  "A/empty", "B/sub"})
        QVERIFY(QDir(top).mkpath(folder));
    // Files of mixed case and extension, one named just "bmp" and one hidden, which no test
    // expects in a list.
    for (const char* name : {"c.Bmp", "a.bmp", "B.BMP", "star.pba", "X.PFT", "notes.txt", "bmp", ".hidden.bmp"})
        MakeFile(A(QStringLiteral("game/") + name));

    // Folders stand in for drives: A, B and one that is gone by the time it is picked.
    QVERIFY(QDir::setCurrent(A("game")));
    DriveTable::SetSource([this] {
        return QList<DriveEntry>{{driveA_, "A", false}, {driveB_, "B", false}, {gone_, "gone", false}};
    });

    messages_.clear();
    // Each text is kept and answered OK without a box opening, so tests count messages exactly.
    SetMessageHook([this](const MessageRequest& request) {
        messages_.append(request.Text);
        return MessageAnswer::Ok;
    });
    window_ = std::make_unique<QWidget>();
}

void ListControlsTest::cleanup()
{
    window_.reset();
    SetMessageHook({});
    QDir::setCurrent(startFolder_);
    DriveTable::SetSource({});
    tree_.reset();
}

void ListControlsTest::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
#ifdef _WIN32
    // On Windows only the backslash is tried at the folder's end.
    QTest::newRow("drive root") << "C:\\" << "A.BMP" << "C:\\A.BMP";
    QTest::newRow("folder") << "C:\\GAME" << "A.BMP" << "C:\\GAME\\A.BMP";
    QTest::newRow("folder ending in separator") << "C:\\GAME\\" << "A.BMP" << "C:\\GAME\\A.BMP";
#else
    QTest::newRow("root") << "/" << "A.BMP" << "/A.BMP";
    QTest::newRow("folder") << "/game" << "A.BMP" << "/game/A.BMP";
    QTest::newRow("folder ending in separator") << "/game/" << "A.BMP" << "/game/A.BMP";
    QTest::newRow("output prefix") << "/out" << "faces" << "/out/faces";
#endif
}

void ListControlsTest::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QCOMPARE(JoinPath(folder, name), joined);
}

void ListControlsTest::userDrivesLeaveOutSystemMounts_data()
{
    // Each row is one mount point with its file system type; listed says whether UserDrives keeps
    // it. Pseudo and memory file systems, /boot, file mounts, snaps and hidden folders are
    // dropped; removable media, /mnt disks, shares and plain folders stay.
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("listed");
    QTest::newRow("usb stick") << "/media/alice/STICK" << QByteArray("vfat") << true;
    QTest::newRow("desktop removable media") << "/run/media/alice/DISK" << QByteArray("ext4") << true;
    QTest::newRow("disk under /mnt") << "/mnt/data" << QByteArray("ext4") << true;
    QTest::newRow("network share") << "/mnt/share" << QByteArray("cifs") << true;
    QTest::newRow("work folder") << "/work" << QByteArray("ext4") << true;
    QTest::newRow("proc") << "/proc" << QByteArray("proc") << false;
    QTest::newRow("sysfs") << "/sys" << QByteArray("sysfs") << false;
    QTest::newRow("cgroup") << "/sys/fs/cgroup/memory" << QByteArray("cgroup") << false;
    QTest::newRow("devtmpfs") << "/dev" << QByteArray("devtmpfs") << false;
    QTest::newRow("shared memory") << "/dev/shm" << QByteArray("tmpfs") << false;
    QTest::newRow("tmpfs elsewhere") << "/mnt/scratch" << QByteArray("tmpfs") << false;
    QTest::newRow("run") << "/run" << QByteArray("tmpfs") << false;
    QTest::newRow("user runtime") << "/run/user/1000" << QByteArray("tmpfs") << false;
    QTest::newRow("container layer") << "/var/lib/docker/overlay2/x/merged" << QByteArray("overlay") << false;
    QTest::newRow("boot") << "/boot" << QByteArray("ext4") << false;
    QTest::newRow("efi") << "/boot/efi" << QByteArray("vfat") << false;
    QTest::newRow("file bind mount") << "/etc/hosts" << QByteArray("ext4") << false;
    QTest::newRow("snap") << "/snap/core/123" << QByteArray("squashfs") << false;
    QTest::newRow("hidden mount") << "/mnt/.cache" << QByteArray("ext4") << false;
}

void ListControlsTest::userDrivesLeaveOutSystemMounts()
{
    QFETCH(QString, root);
    QFETCH(QByteArray, type);
    QFETCH(bool, listed);
    // Each call gives "/" and the home folder besides the row's mount; the result holds these two
    // first, then the row's root only when it is kept. "/" is an overlay mount here and is kept
    // all the same, while the overlay mount of the container row is not.
    const QList<DriveEntry> drives = UserDrives({{"/", "overlay", {}}, {root, type, {}}}, "/home/alice");
    QStringList roots;
    for (const DriveEntry& drive : drives)
        roots.append(drive.root);
    QStringList expected{"/", "/home/alice"};
    if (listed)
        expected.append(root);
    QCOMPARE(roots, expected);
}

void ListControlsTest::userDrivesOrder()
{
    // Mounts come unsorted, one of them twice, and the home folder is given with a trailing slash.
    const QList<DriveEntry> drives = UserDrives(
        {
            {"/media/alice/zip", "vfat", {}},
            {"/", "ext4", {}},
            {"/home", "ext4", {}},
            {"/media/alice/Camera", "exfat", "CAMERA"},
            {"/media/alice/zip", "vfat", {}},
            {"/home/alice", "ext4", {}},
        },
        "/home/alice/");
    // Expected: "/" first, then the home folder without its slash and marked true, then the other
    // mounts sorted with the duplicate kept once, a label shown in brackets after its root;
    // "/home" is not listed.
    const QList<DriveEntry> expected{
        {"/", "/", false},
        {"/home/alice", "/home/alice", true},
        {"/media/alice/Camera", "/media/alice/Camera [CAMERA]", false},
        {"/media/alice/zip", "/media/alice/zip", false},
    };
    QCOMPARE(drives, expected);
}

void ListControlsTest::listsStartAtCurrentFolder()
{
    DriveListBox drive;
    DirListBox dir;
    FileListBox file;
    // All three lists start from the current folder set in init: the drive that holds it, and
    // A/game itself; the file list matches every file and selects none.
    QCOMPARE(drive.Drive(), QDir::toNativeSeparators(driveA_));
    QCOMPARE(dir.Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(file.Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(file.Pattern(), QString("*"));
    QCOMPARE(SelectedRows(file), QList<int>());
}

void ListControlsTest::filePatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    // Names come in case-insensitive alphabetical order, so "B.BMP" sits between "a.bmp" and
    // "c.Bmp".
    QTest::newRow("one pattern, any letter case") << "*.BMP" << QStringList{"a.bmp", "B.BMP", "c.Bmp"};
    QTest::newRow("two patterns") << "*.PBA;*.pft" << QStringList{"star.pba", "X.PFT"};
    // Blanks around each pattern are ignored, and the result is sorted, not grouped by pattern.
    QTest::newRow("blanks around patterns") << " *.pft ; *.txt " << QStringList{"notes.txt", "X.PFT"};
    // "*" lists every visible file, "bmp" included, but neither the hidden file nor any folder.
    QTest::newRow("every file") << "*" << QStringList{"a.bmp", "B.BMP", "bmp", "c.Bmp", "notes.txt", "star.pba", "X.PFT"};
    // A pattern that matches nothing gives an empty list, not a message.
    QTest::newRow("no match") << "*.VOL" << QStringList{};
}

void ListControlsTest::filePatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    FileListBox file;
    file.SetPattern(pattern);
    // Pattern() gives back the text as it was set, blanks included.
    QCOMPARE(file.Pattern(), pattern);
    QCOMPARE(file.ListCount(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(file.List(i), names[i]);
    // A row past the end reads as an empty string.
    QCOMPARE(file.List(names.size()), QString());
}

void ListControlsTest::fileListIsASnapshot()
{
    FileListBox file;
    file.SetPattern("*.BMP");
    // Row 0 is selected before the folder changes on disk.
    file.SetSelected(0, true);
    MakeFile(A("game/0new.bmp"));
    QFile::remove(A("game/c.Bmp"));
    // The rows stay as first read: the new file is absent and the removed one still listed.
    QCOMPARE(Entries(file), (QStringList{"a.bmp", "B.BMP", "c.Bmp"}));

    // Setting the same path again rereads the folder, with "0new.bmp" sorted first, and clears the
    // selection.
    file.SetPath(A("game"));
    QCOMPARE(Entries(file), (QStringList{"0new.bmp", "a.bmp", "B.BMP"}));
    QCOMPARE(SelectedRows(file), QList<int>());
    // A listed file that has since been removed raises no message.
    QVERIFY(messages_.isEmpty());
}

void ListControlsTest::extendedSelection()
{
    auto* file = new FileListBox(window_.get());
    file->setSelectionMode(QAbstractItemView::ExtendedSelection);
    file->SetPattern("*");  // a.bmp B.BMP bmp c.Bmp notes.txt star.pba X.PFT
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    ClickRow(*file, 1);
    QCOMPARE(SelectedRows(*file), QList<int>({1}));
    // Shift extends from the last clicked row, 1, through row 3.
    ClickRow(*file, 3, Qt::ShiftModifier);
    QCOMPARE(SelectedRows(*file), QList<int>({1, 2, 3}));
    // Control toggles one row and keeps the rest selected.
    ClickRow(*file, 5, Qt::ControlModifier);
    QCOMPARE(SelectedRows(*file), QList<int>({1, 2, 3, 5}));
    ClickRow(*file, 2, Qt::ControlModifier);
    QCOMPARE(SelectedRows(*file), QList<int>({1, 3, 5}));
    // A plain click keeps only the clicked row.
    ClickRow(*file, 3);
    QCOMPARE(SelectedRows(*file), QList<int>({3}));

    // In extended mode SetSelected adds rows one by one, up to all seven.
    for (int i = 0; i < file->ListCount(); ++i)
        file->SetSelected(i, true);
    QCOMPARE(SelectedRows(*file).size(), 7);
    file->SetSelected(4, false);
    QVERIFY(!file->Selected(4));
    QCOMPARE(SelectedRows(*file).size(), 6);
    // An index past the last row is ignored and reads as not selected.
    file->SetSelected(99, true);
    QVERIFY(!file->Selected(99));
}

void ListControlsTest::singleSelection()
{
    auto* file = new FileListBox(window_.get());
    file->SetPattern("*");
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    ClickRow(*file, 1);
    // In the default single selection a shift-click moves the selection to the clicked row instead
    // of extending it.
    ClickRow(*file, 4, Qt::ShiftModifier);
    QCOMPARE(SelectedRows(*file), QList<int>({4}));
    // SetSelected on one row replaces the selected row, and clearing it leaves none.
    file->SetSelected(2, true);
    QCOMPARE(SelectedRows(*file), QList<int>({2}));
    file->SetSelected(2, false);
    QCOMPARE(SelectedRows(*file), QList<int>());
}

void ListControlsTest::mouseDownComesAfterTheSelectionChange()
{
    auto* file = new FileListBox(window_.get());
    file->setSelectionMode(QAbstractItemView::ExtendedSelection);
    file->SetPattern("*.BMP");
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    QList<QList<int>> seen;
    QList<Qt::MouseButton> buttons;
    bool clearOnPress = false;
    // The handler records the selection and the button at the moment MouseDown is emitted, and may
    // change the selection itself.
    connect(file, &FileListBox::MouseDown, this,
            [&](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                seen.append(SelectedRows(*file));
                buttons.append(button);
                if (clearOnPress)
                    file->clearSelection();
            });

    // The press has already selected row 1 when MouseDown arrives.
    ClickRow(*file, 1);
    QCOMPARE(seen, QList<QList<int>>({{1}}));

    // A plain click on an entry of a wider selection narrows it on the press.
    for (int i = 0; i < file->ListCount(); ++i)
        file->SetSelected(i, true);
    ClickRow(*file, 2);
    // The handler sees only row 2, not the seven rows selected before.
    QCOMPARE(seen.last(), QList<int>({2}));

    // What the handler does to the selection stays, also after the release.
    clearOnPress = true;
    for (int i = 0; i < file->ListCount(); ++i)
        file->SetSelected(i, true);
    ClickRow(*file, 0);
    // The release must not reselect row 0 after the handler cleared everything.
    QCOMPARE(SelectedRows(*file), QList<int>());
    clearOnPress = false;

    ClickRow(*file, 0, {}, Qt::RightButton);
    ClickRow(*file, 0, {}, Qt::MiddleButton);
    // Right and middle presses emit MouseDown too, each with its own button.
    QCOMPARE(buttons.mid(buttons.size() - 2), QList<Qt::MouseButton>({Qt::RightButton, Qt::MiddleButton}));

    const qsizetype before = seen.size();
    DoubleClickRow(*file, 1);
    // A double click gives two presses, so two MouseDown signals.
    QCOMPARE(seen.size(), before + 2);
}

void ListControlsTest::folderLevelsAndSubFolders()
{
    DirListBox dir;
    // The rows are the drive's root in native form, each level down to the current folder, then
    // its visible sub-folders in case-insensitive order; ".hidden" is left out and "dir.bmp" is a
    // folder like any other.
    QCOMPARE(Entries(dir), (QStringList{QDir::toNativeSeparators(driveA_), "game", "alpha", "Beta", "dir.bmp", "Zeta"}));
    QList<int> indents;
    QStringList folders;
    for (int i = 0; i < dir.count(); ++i) {
        // IndentRole gives each row's depth and FolderRole its full path in Qt's "/" form, not in
        // native form.
        indents.append(dir.item(i)->data(DirListBox::IndentRole).toInt());
        folders.append(dir.item(i)->data(DirListBox::FolderRole).toString());
    }
    QCOMPARE(indents, QList<int>({0, 1, 2, 2, 2, 2}));
    QCOMPARE(folders, (QStringList{driveA_, A("game"), A("game/alpha"), A("game/Beta"), A("game/dir.bmp"),
                                   A("game/Zeta")}));
    // The highlighted row is the current folder, "game" at row 1, not its first sub-folder.
    QCOMPARE(dir.currentRow(), 1);

    // A path on another drive replaces every level, from B's root down.
    dir.SetPath(driveB_ + "/sub");
    QCOMPARE(Entries(dir), (QStringList{QDir::toNativeSeparators(driveB_), "sub"}));
    QCOMPARE(dir.currentRow(), 1);
}

void ListControlsTest::sizedListShowsTheLevelsFromTheRoot()
{
    // More sub-folders than the list can show, so that it can scroll.
    for (int i = 0; i < 60; ++i)
        QVERIFY(QDir(A("game/alpha")).mkpath(QStringLiteral("sub%1").arg(i)));
    QVERIFY(QDir::setCurrent(A("game/alpha")));
    // Filled at construction, before its window gives it a size.
    auto* dir = new DirListBox(window_.get());
    // The size is given only after filling, and once shown, the top-left point must still hit row
    // 0, the drive root.
    dir->setGeometry(0, 0, 193, 366);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(dir->indexAt(QPoint(5, 5)).row(), 0);
}

void ListControlsTest::openingAFolderEmitsChange()
{
    auto* dir = new DirListBox(window_.get());
    new QHBoxLayout(window_.get());
    window_->layout()->addWidget(dir);
    window_->resize(300, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    QStringList changes;
    connect(dir, &DirListBox::Change, this, [&] { changes.append(dir->Path()); });

    // A single click only highlights a folder and emits no Change.
    ClickRow(*dir, RowOf(*dir, "Zeta"));
    QVERIFY(changes.isEmpty());

    DoubleClickRow(*dir, RowOf(*dir, "Beta"));
    // A double click opens the folder, and Change fires once with its native path.
    QCOMPARE(changes, QStringList{QDir::toNativeSeparators(A("game/Beta"))});

    // Enter opens the highlighted entry: here the drive's root.
    dir->setFocus();
    dir->setCurrentRow(0);
    QTest::keyClick(dir, Qt::Key_Return);
    QCOMPARE(changes.last(), QDir::toNativeSeparators(driveA_));
    // At the root the rows are the root and A's sub-folders, "empty" and "game".
    QCOMPARE(Entries(*dir), (QStringList{QDir::toNativeSeparators(driveA_), "empty", "game"}));

    changes.clear();
    dir->SetPath(A("game"));
    // Setting the folder already shown emits no second Change.
    dir->SetPath(A("game"));
    QCOMPARE(changes, QStringList{QDir::toNativeSeparators(A("game"))});

    // Setting the same folder again shows sub-folders made since.
    QVERIFY(QDir().mkdir(A("game/new")));
    // The repeated path rereads the folder yet still emits no Change.
    dir->SetPath(A("game"));
    QVERIFY(RowOf(*dir, "new") > 0);
    QCOMPARE(changes.size(), 1);
}

void ListControlsTest::driveChangeMovesToTheDrivesCurrentFolder()
{
    auto* drive = new DriveListBox(window_.get());
    auto* dir = new DirListBox(window_.get());
    auto* file = new FileListBox(window_.get());
    file->SetPattern("*.BMP");
    QStringList order;
    // The handlers chain the lists as an application would: a drive change moves the folder list,
    // whose change moves the file list.
    connect(drive, &DriveListBox::Change, this, [&] {
        order.append("Drive1_Change " + drive->Drive());
        dir->SetPath(drive->Drive());
    });
    connect(dir, &DirListBox::Change, this, [&] {
        order.append("Dir1_Change " + dir->Path());
        file->SetPath(dir->Path());
    });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    drive->setFocus();
    // Down arrow picks the next drive, B; its current folder is its root, as the process's current
    // folder lies on A.
    QTest::keyClick(drive, Qt::Key_Down);
    QCOMPARE(drive->Drive(), QDir::toNativeSeparators(driveB_));
    QCOMPARE(order, (QStringList{"Drive1_Change " + QDir::toNativeSeparators(driveB_),
                                 "Dir1_Change " + QDir::toNativeSeparators(driveB_)}));
    // B's root holds no files.
    QCOMPARE(file->ListCount(), 0);

    // Opening folders in the lists changes no drive's current folder: back on
    // A, the process's current folder; on B again, its root.
    dir->SetPath(driveB_ + "/sub");
    // A second folder list opening A/empty shows that a list's own folder does not become A's
    // current folder.
    DirListBox other;
    other.SetPath(A("empty"));
    order.clear();
    QTest::keyClick(drive, Qt::Key_Up);
    QCOMPARE(order, (QStringList{"Drive1_Change " + QDir::toNativeSeparators(driveA_),
                                 "Dir1_Change " + QDir::toNativeSeparators(A("game"))}));
    // Back on A, the file list shows the three .BMP files of A/game.
    QCOMPARE(file->ListCount(), 3);
    // SetDrive from code emits Change just as the keyboard does.
    drive->SetDrive(driveB_);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(driveB_));
    QCOMPARE(file->ListCount(), 0);

    // The process's current folder moves to B: that is B's current folder now,
    // and A's is its root.
    QVERIFY(QDir::setCurrent(driveB_ + "/sub"));
    drive->SetDrive(driveA_);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(driveA_));
    drive->SetDrive(driveB_);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(driveB_ + "/sub"));

    // A current folder that has gone: the drive's root.
    QVERIFY(QDir(driveB_ + "/sub").removeRecursively());
    drive->SetDrive(driveA_);
    drive->SetDrive(driveB_);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(driveB_));
    // Falling back to the root of a drive raises no message.
    QVERIFY(messages_.isEmpty());
}

void ListControlsTest::drivesCurrentFolder_data()
{
    QTest::addColumn<QStringList>("drives"); // below the tree
    QTest::addColumn<QString>("current");    // the process's current folder, below the tree
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("folder");     // the drive's current folder
    const QStringList twoDrives{"A", "B"};
    QTest::newRow("current folder on the drive") << twoDrives << "A/game/alpha" << "A" << "A/game/alpha";
    QTest::newRow("current folder on another drive") << twoDrives << "A/game/alpha" << "B" << "B";
    QTest::newRow("current folder at the drive's root") << twoDrives << "B" << "B" << "B";
    // Nested drives: the tree itself, A inside it and A/game inside A. The process's current
    // folder counts only for the innermost drive that holds it; each other drive gives its root.
    // A/empty lies beside A/game, so A is its innermost drive.
    const QStringList nested{"", "A", "A/game"};
    QTest::newRow("nested: on the innermost drive") << nested << "A/game/alpha" << "A/game" << "A/game/alpha";
    QTest::newRow("nested: not on the drive around it") << nested << "A/game/alpha" << "A" << "A";
    QTest::newRow("nested: nor on the outermost") << nested << "A/game/alpha" << "" << "";
    QTest::newRow("nested: beside the inner drive") << nested << "A/empty" << "A" << "A/empty";
}

void ListControlsTest::drivesCurrentFolder()
{
    QFETCH(QStringList, drives);
    QFETCH(QString, current);
    QFETCH(QString, drive);
    QFETCH(QString, folder);
    const QString top = tree_->path();
    // An empty relative path stands for the tree itself.
    auto below = [&top](const QString& path) { return path.isEmpty() ? top : top + "/" + path; };
    // The drive table lists the row's drives, each root below the tree and labelled with its
    // relative name.
    DriveTable::SetSource([&] {
        QList<DriveEntry> entries;
        for (const QString& root : drives)
            entries.append({below(root), root, false});
        return entries;
    });
    QVERIFY(QDir::setCurrent(below(current)));
    // CurrentFolder takes a root in native form and gives the folder in Qt's form.
    QCOMPARE(DriveTable::Instance().CurrentFolder(QDir::toNativeSeparators(below(drive))), below(folder));
    DirListBox list;
    list.SetPath(below(drive));
    // Setting a folder list to a drive's root takes it to that drive's current folder.
    QCOMPARE(list.Path(), QDir::toNativeSeparators(below(folder)));
}

// As the home folder lies inside "/": the folder list keeps the drive that was
// chosen, opens the inner drive as a folder of it, and goes back up to its root.
void ListControlsTest::aDriveInsideTheListsDriveIsOneOfItsFolders()
{
    const QString outer = tree_->path();
    const QString native = QDir::toNativeSeparators(outer);
    // Drive A lies inside the outer drive, as the home folder lies inside "/".
    DriveTable::SetSource([&] { return QList<DriveEntry>{{outer, "outer", false}, {driveA_, "A", true}}; });
    auto* drive = new DriveListBox(window_.get());
    auto* dir = new DirListBox(window_.get());
    connect(drive, &DriveListBox::Change, this, [&] { dir->SetPath(drive->Drive()); });
    new QHBoxLayout(window_.get());
    window_->layout()->addWidget(drive);
    window_->layout()->addWidget(dir);
    window_->resize(400, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // At the start, the drive of the current folder (A/game).
    QCOMPARE(Entries(*dir).first(), QDir::toNativeSeparators(driveA_));

    drive->SetDrive(outer);
    // The outer drive's current folder is its root, since the process's lies on the inner drive A;
    // the rows are the tree's root and its sub-folders A and B.
    QCOMPARE(Entries(*dir), (QStringList{native, "A", "B"}));
    DoubleClickRow(*dir, RowOf(*dir, "A"));
    // Opening A as a folder keeps the outer root as the top row and lists A one level below it,
    // not as a drive root.
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(driveA_));
    QCOMPARE(Entries(*dir), (QStringList{native, "A", "empty", "game"}));
    DoubleClickRow(*dir, RowOf(*dir, "game"));
    QCOMPARE(Entries(*dir), (QStringList{native, "A", "game", "alpha", "Beta", "dir.bmp", "Zeta"}));
    QList<int> indents;
    for (int i = 0; i < dir->count(); ++i)
        indents.append(dir->item(i)->data(DirListBox::IndentRole).toInt());
    // Levels count from the outer drive's root: "game" at depth 2, its sub-folders at 3.
    QCOMPARE(indents, QList<int>({0, 1, 2, 3, 3, 3, 3}));
    // Setting a folder inside the drive keeps it too.
    dir->SetPath(A("empty"));
    // A path set from code inside A also stays under the outer root.
    QCOMPARE(Entries(*dir), (QStringList{native, "A", "empty"}));

    // Back up to the chosen drive's root.
    DoubleClickRow(*dir, 0);
    QCOMPARE(dir->Path(), native);
    QCOMPARE(Entries(*dir), (QStringList{native, "A", "B"}));

    // Choosing the inner drive moves the list onto it, at its current folder;
    // choosing the outer one brings it back.
    drive->SetDrive(driveA_);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(A("game")));
    // A's root, not the outer root, is now the top row.
    QCOMPARE(Entries(*dir).first(), QDir::toNativeSeparators(driveA_));
    drive->SetDrive(outer);
    // Back on the outer drive the path is its root again, since the process's current folder lies
    // on A.
    QCOMPARE(dir->Path(), native);
    QVERIFY(messages_.isEmpty());
}

void ListControlsTest::unreadableFolderGivesOneMessage()
{
    auto* dir = new DirListBox(window_.get());
    auto* file = new FileListBox(window_.get());
    file->setSelectionMode(QAbstractItemView::ExtendedSelection);
    file->SetPattern("*.BMP");
    int changes = 0;
    connect(dir, &DirListBox::Change, this, [&] {
        ++changes;
        file->SetPath(dir->Path());
    });
    new QHBoxLayout(window_.get());
    window_->layout()->addWidget(dir);
    window_->layout()->addWidget(file);
    window_->resize(500, 400);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    const QStringList folderEntries = Entries(*dir);

    // The folder is removed after the list has shown it, so its row now leads nowhere.
    QVERIFY(QDir(A("game/Beta")).removeRecursively());
    DoubleClickRow(*dir, RowOf(*dir, "Beta"));
    // Exactly one message names the missing folder; no Change fires, and the list keeps its path
    // and rows.
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains(QDir::toNativeSeparators(A("game/Beta"))), qPrintable(messages_[0]));
    QCOMPARE(changes, 0);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(Entries(*dir), folderEntries);

    // Both lists go on working.
    ClickRow(*file, 2);
    QCOMPARE(SelectedRows(*file), QList<int>({2}));
    // A readable folder still opens, and the file list follows it to A/game/alpha, which holds no
    // files.
    DoubleClickRow(*dir, RowOf(*dir, "alpha"));
    QCOMPARE(changes, 1);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(A("game/alpha")));
    QCOMPARE(file->ListCount(), 0);

    messages_.clear();
    // Through the Change handler this also puts the file list back on A/game.
    dir->SetPath(A("game"));
    // An unreadable path gives one message and leaves the file list on its previous folder with
    // its three files.
    file->SetPath(A("nowhere"));
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains(QDir::toNativeSeparators(A("nowhere"))), qPrintable(messages_[0]));
    QCOMPARE(file->Path(), QDir::toNativeSeparators(A("game")));
    QCOMPARE(file->ListCount(), 3);
}

void ListControlsTest::unreadableDriveGivesOneMessage()
{
    auto* drive = new DriveListBox(window_.get());
    auto* dir = new DirListBox(window_.get());
    int changes = 0;
    connect(drive, &DriveListBox::Change, this, [&] {
        ++changes;
        dir->SetPath(drive->Drive());
    });
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    // gone_ is in the drive table but does not exist: one message names it, no Change fires, and
    // the drive list stays on A in both its path and its shown label.
    drive->SetDrive(gone_);
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_[0].contains(QDir::toNativeSeparators(gone_)), qPrintable(messages_[0]));
    QCOMPARE(changes, 0);
    QCOMPARE(drive->Drive(), QDir::toNativeSeparators(driveA_));
    QCOMPARE(drive->currentText(), QString("A"));
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(A("game")));

    drive->setFocus();
    // The keyboard still moves on to the next drive, B, with one Change.
    QTest::keyClick(drive, Qt::Key_Down);
    QCOMPARE(changes, 1);
    QCOMPARE(dir->Path(), QDir::toNativeSeparators(driveB_));
}

QTEST_MAIN(ListControlsTest)
#include "list_controls_test.moc"
