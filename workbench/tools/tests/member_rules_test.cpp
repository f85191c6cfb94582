// The extractor's rules without a window: names, folders, what may be
// replaced, temporary files, the preview's size and the message for skipped members.
#include "tools/member_rules.h"

#include "formats/tests/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace kestrava;

namespace {

// A file that cannot be opened reads as "<missing>" rather than as empty, so comparing against
// expected content fails visibly.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only if the file opened and every byte was written; a short write counts as a failure.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Copies the characters up to the terminating null but not the null itself, so "member" gives six
// bytes.
std::vector<std::uint8_t> BytesOf(const char* text)
{
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

} // namespace

// QTest runs each *_data slot's rows through the slot of the same name without the suffix.
class MemberRulesTest : public QObject {
    Q_OBJECT

private slots:
    void leadsOutside_data();
    void leadsOutside();
    void memberFolders();
    void targetProblems_data();
    void targetProblems();
    void bmpEnding_data();
    void bmpEnding();
    void temporaryFiles();
    void sizingRule();
    void nameText_data();
    void nameText();
    void skippedMessage();
    void runOutputs();
};

void MemberRulesTest::leadsOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // empty: the name stays inside
    QTest::newRow("plain") << "a.bmp" << "";
    QTest::newRow("two levels") << "Skins\\Sub\\a.bmp" << "";
    // Only a level that is exactly ".." is refused, so "..." and "." pass.
    QTest::newRow("three dots are a name") << "...\\a.txt" << "";
    QTest::newRow("one dot stays") << ".\\a.txt" << "";
    // A colon counts as a drive only after a single letter that opens a level, so "notes:v2.txt"
    // passes while "d:a.txt" is refused.
    QTest::newRow("colon after a word") << "notes:v2.txt" << "";
    QTest::newRow("leading backslash") << "\\windows\\a.txt" << "it begins with \"\\\"";
    QTest::newRow("leading slash") << "/etc/a.txt" << "it begins with \"/\"";
    QTest::newRow("drive") << "C:\\a.txt" << "it holds the drive \"C:\"";
    QTest::newRow("drive-relative") << "d:a.txt" << "it holds the drive \"d:\"";
    // The drive check applies to every level, not only the first.
    QTest::newRow("drive below a level") << "Skins\\E:\\a.txt" << "it holds the drive \"E:\"";
    QTest::newRow("dots first") << "..\\escape.txt" << "it has a level \"..\"";
    QTest::newRow("dots deeper") << "a\\b\\..\\..\\..\\c.txt" << "it has a level \"..\"";
    // A forward slash separates levels just as a backslash does.
    QTest::newRow("dots behind a slash") << "a/../../c.txt" << "it has a level \"..\"";
    QTest::newRow("dots last") << "a\\.." << "it has a level \"..\"";
    // A name ending in a separator or in "." gives no file name to write.
    QTest::newRow("folder only") << "Skins\\" << "it names a folder, not a file";
    QTest::newRow("this folder") << "Skins\\." << "it names a folder, not a file";
    QTest::newRow("empty") << "" << "it has no name";
}

void MemberRulesTest::leadsOutside()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // value_or turns "no reason" into an empty string, which matches the rows whose reason is
    // empty.
    QCOMPARE(WhyLeadsOutside(name).value_or(QString()), reason);
}

void MemberRulesTest::memberFolders()
{
    QTemporaryDir tree;
    // Skins exists in advance with a file inside it, so the test can show that an existing level
    // is reused and its contents left as they were.
    QVERIFY(QDir(tree.path()).mkpath("out/Skins"));
    const QString out = tree.path() + "/out/";
    QVERIFY(Write(out + "Skins/keep.txt", "kept"));

    // Outermost first, existing levels left alone; the levels map to folders.
    QVERIFY(CreateMemberFolders(out, "Skins\\Ice/Deep\\tile.bmp").ok());
    QVERIFY(QDir(out + "Skins/Ice/Deep").exists());
    QCOMPARE(Read(out + "Skins/keep.txt"), QByteArray("kept"));
    // Both kinds of separator become "/" below out.
    QCOMPARE(MemberPath(out, "Skins\\Ice/Deep\\tile.bmp"), out + "Skins/Ice/Deep/tile.bmp");

    // Nothing for a plain name or for one that leads outside.
    const QStringList before = QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY(CreateMemberFolders(out, "a.bmp").ok());
    QVERIFY(CreateMemberFolders(out, "..\\up\\a.bmp").ok());
    QVERIFY(CreateMemberFolders(out, "Skins\\..\\..\\up2\\a.bmp").ok());
    QCOMPARE(QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Skins"});

    // A file where a level should be: the failure names the folder.
    QVERIFY(Write(out + "Flat", "file"));
    const Status blocked = CreateMemberFolders(out, "Flat\\a.bmp");
    QVERIFY(!blocked.ok());
    QCOMPARE(QString::fromStdString(blocked.error()),
             "Cannot create the folder \"" + out + "Flat/\": a file of that name is in the way.");
}

void MemberRulesTest::targetProblems_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: it may be replaced
    // Each kind is a keyword that targetProblems turns into the entry at a.bmp. A link is judged
    // by what it points to, and a dangling link may be replaced.
    const QString notAFile = "it is not an ordinary file";
    const QString readOnly = "the file is read-only";
    QTest::newRow("nothing there") << "none" << "";
    QTest::newRow("ordinary file") << "file" << "";
    QTest::newRow("link to a file") << "link to file" << "";
    QTest::newRow("dangling link") << "dangling link" << "";
    QTest::newRow("folder") << "folder" << "a folder of that name is in the way";
    QTest::newRow("link to a folder") << "link to folder" << "a folder of that name is in the way";
    QTest::newRow("named pipe") << "pipe" << notAFile;
    QTest::newRow("link to a named pipe") << "link to pipe" << notAFile;
    QTest::newRow("socket") << "socket" << notAFile;
    QTest::newRow("device") << "device" << notAFile;
    QTest::newRow("read-only by its mode") << "mode 0444" << readOnly;
    QTest::newRow("another's file") << "not the user's" << readOnly;
}

void MemberRulesTest::targetProblems()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir tree;
    const QString out = tree.path() + "/";
    const QString path = out + "a.bmp";
    // The POSIX calls below need the path in its local 8-bit encoding.
    const QByteArray name = QFile::encodeName(path);
    const QByteArray other = QFile::encodeName(out + "other");
    if (kind == "file" || kind == "mode 0444" || kind == "not the user's") {
        QVERIFY(Write(path, "old"));
    } else if (kind == "folder") {
        QVERIFY(QDir(out).mkdir("a.bmp"));
    } else if (kind == "pipe") {
        QVERIFY(::mkfifo(name.constData(), 0666) == 0);
    } else if (kind.startsWith("link to")) {
        if (kind == "link to file")
            QVERIFY(Write(out + "other", "old"));
        else if (kind == "link to folder")
            QVERIFY(QDir(out).mkdir("other"));
        else
            QVERIFY(::mkfifo(other.constData(), 0666) == 0);
        // The link target "other" is relative, so it resolves inside the same folder as a.bmp.
        QVERIFY(::symlink("other", name.constData()) == 0);
    } else if (kind == "dangling link") {
        QVERIFY(::symlink("nowhere", name.constData()) == 0);
    } else if (kind == "socket") {
        // Binding a Unix socket leaves a socket entry at the path. The entry stays after the
        // descriptor is closed, which is before the check runs.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zeroed and the path must be strictly shorter than sun_path, so a
        // terminating zero always follows the copied bytes.
        QVERIFY(std::size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        QVERIFY(bound);
    } else if (kind == "device") {
        // The numbers of the system's null device.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("No device can be made here (it takes root, in a system that allows it).");
    }
    // Builds the full message from the row's reason, for example "Cannot write \"<path>\": the
    // file is read-only.". An empty reason expects no problem.
    const QString expected = reason.isEmpty() ? QString() : "Cannot write \"" + path + "\": " + reason + ".";
    if (kind == "mode 0444")
        QVERIFY(::chmod(name.constData(), 0444) == 0);
    // Every kind except "not the user's" is checked directly in this process.
    if (kind != "not the user's") {
        QCOMPARE(TargetProblem(path).value_or(QString()), expected);
        return;
    }

    // Its group may write it, its owner may not, nor anyone else: the mode
    // bits alone do not say. Asked by a user who is neither its owner nor in
    // its group: this process unless it is root, else a child of nobody's.
    QVERIFY(::chmod(name.constData(), 0464) == 0);
    // The temporary folder is opened to other users so the child can reach a.bmp inside it.
    QVERIFY(::chmod(QFile::encodeName(tree.path()).constData(), 0755) == 0);
    // Returned by the child when it cannot stat the path; it separates "unreachable" from a real
    // answer.
    const char* const CannotReach = "cannot reach";
    const auto run = testfiles::RunInChild(
        [&]() -> std::string {
            struct stat status {};
            if (::stat(name.constData(), &status) != 0)
                return CannotReach;
            return TargetProblem(path).value_or(QString()).toStdString();
        },
        ::geteuid() == 0);
    // The child reports this code when this process is root but cannot switch to another user.
    if (run.code == testfiles::CannotBecomeOtherUser)
        QSKIP("This root cannot become another user.");
    QCOMPARE(run.code, 0);
    if (run.said == CannotReach)
        QSKIP("Another user cannot reach the temporary folder here.");
    QCOMPARE(QString::fromStdString(run.said), expected);
    // The check must not touch the file; its content is still "old".
    QCOMPARE(Read(path), QByteArray("old"));
}

void MemberRulesTest::bmpEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bmp");
    QTest::newRow("lower") << "a.bmp" << true;
    QTest::newRow("upper in a folder") << "Skins\\Ice\\tile.BMP" << true;
    // The rows show that the match is on the last three characters, ignoring case and with no dot
    // needed, so "xbmp" and "bmp" pass and "mp" is too short.
    QTest::newRow("no dot") << "xbmp" << true;
    QTest::newRow("just the ending") << "bmp" << true;
    QTest::newRow("too short") << "mp" << false;
    QTest::newRow("other ending") << "readme.txt" << false;
    QTest::newRow("bmp inside") << "a.bmp.txt" << false;
}

void MemberRulesTest::bmpEnding()
{
    QFETCH(QString, name);
    QFETCH(bool, bmp);
    QCOMPARE(EndsInBmp(name), bmp);
}

void MemberRulesTest::temporaryFiles()
{
    // Index 0 leaves the name unchanged. A higher index adds "_n" before the ending, so
    // "temp1.bmp" with 2 becomes "temp1_2.bmp".
    QCOMPARE(TemporaryCandidate("temp.bmp", 0), QString("temp.bmp"));
    QCOMPARE(TemporaryCandidate("temp1.bmp", 2), QString("temp1_2.bmp"));

    QTemporaryDir tree;
    const QString out = tree.path() + "/";
    QVERIFY(Write(out + "temp.bmp", "the user's own"));

    // An existing file is never replaced; a path to avoid is passed over, in any case.
    auto first = WriteTemporaryFile(out, "temp.bmp", BytesOf("member"), {out + "TEMP_1.BMP"});
    QVERIFY(first.ok());
    QCOMPARE(*first, out + "temp_2.bmp");
    QCOMPARE(Read(*first), QByteArray("member"));
    QCOMPARE(Read(out + "temp.bmp"), QByteArray("the user's own"));
    // With nothing to avoid and temp_2.bmp taken, the lowest free index is 1. Empty bytes give a
    // file of size 0.
    auto empty = WriteTemporaryFile(out, "temp.bmp", {});
    QVERIFY(empty.ok());
    QCOMPARE(*empty, out + "temp_1.bmp");
    QCOMPARE(QFileInfo(*empty).size(), 0);

    QVERIFY(RemoveTemporaryFile(*first).ok());
    QVERIFY(RemoveTemporaryFile(*empty).ok());
    // After both removals, only the user's own file is left.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"temp.bmp"});

    // A folder that is not there: the failure names the file.
    auto nowhere = WriteTemporaryFile(out + "gone/", "temp.bmp", BytesOf("x"));
    QVERIFY(!nowhere.ok());
    QCOMPARE(QString::fromStdString(nowhere.error()),
             "Cannot write the temporary file \"" + out + "gone/temp.bmp\": its folder does not exist.");
}

void MemberRulesTest::sizingRule()
{
    // Each side is multiplied by the zoom. A negative side becomes 0, so -5 and 3 at zoom 2 give 0
    // and 6. 2,000,000,000 × 4 is more than an int can hold, and the result is held at
    // QWIDGETSIZE_MAX.
    QCOMPARE(ZoomedPictureSize({64, 32}, 1), QSize(64, 32));
    QCOMPARE(ZoomedPictureSize({64, 32}, 2), QSize(128, 64));
    QCOMPARE(ZoomedPictureSize({0, 0}, 4), QSize(0, 0));
    QCOMPARE(ZoomedPictureSize({-5, 3}, 2), QSize(0, 6));
    QCOMPARE(ZoomedPictureSize({2'000'000'000, 1}, 4), QSize(QWIDGETSIZE_MAX, 4));

    // The frame as drawn goes round the inside.
    QCOMPARE(PreviewOuterSize({128, 64}, QMargins(4, 23, 4, 4)), QSize(136, 91));
}

void MemberRulesTest::nameText_data()
{
    const QChar feff(0xFEFF);
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("Skins\\a.bmp") << QString("Skins\\a.bmp");
    // Bytes that form valid UTF-8 are decoded as UTF-8.
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.bmp") << QString::fromUtf8("caf\xc3\xa9.bmp");
    // Bytes that are not UTF-8 are read in code page 1252.
    QTest::newRow("code page 1252") << QByteArray("caf\xe9 \x80.bmp")
                                    << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac.bmp");
    // No byte-order mark: a character of the name like any other.
    QTest::newRow("U+FEFF first") << QByteArray("\xef\xbb\xbf" "a.txt") << feff + QString("a.txt");
    // Both marks are kept; none is removed.
    QTest::newRow("U+FEFF twice") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "a") << QString(2, feff) + "a";
}

void MemberRulesTest::nameText()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    // toStdString passes the stored bytes through unchanged.
    QCOMPARE(MemberNameText(stored.toStdString()), text);
}

void MemberRulesTest::skippedMessage()
{
    // A single member gets the singular form. The shared reason goes into the heading and the
    // member's own detail into parentheses.
    QCOMPARE(SkippedMembersMessage({{"..\\escape.txt", "it has a level \"..\""}}),
             QString("1 member was not extracted, because its name would lead outside the output folder:\n"
                     "..\\escape.txt (it has a level \"..\")"));
    QList<SkippedMember> many;
    for (int i = 1; i <= 12; ++i)
        many.append({QString("\\m%1").arg(i), "it begins with \"\\\""});
    const QStringList lines = SkippedMembersMessage(many).split('\n');
    // Twelve lines: the heading, the first ten members and "and 2 more.", so at most ten members
    // are listed by name.
    QCOMPARE(lines.size(), 12);
    QVERIFY(lines.first().startsWith("12 members were not extracted"));
    QCOMPARE(lines[1], QString("\\m1 (it begins with \"\\\")"));
    QCOMPARE(lines[10], QString("\\m10 (it begins with \"\\\")"));
    QCOMPARE(lines.last(), QString("and 2 more."));

    // Left out for another reason beside them: each line says which.
    QCOMPARE(SkippedMembersMessage({{"..\\up.txt", "it has a level \"..\""}, {"a.txt", "written twice", false}}),
             QString("2 members were not extracted:\n"
                     "..\\up.txt (its name would lead outside the output folder: it has a level \"..\")\n"
                     "a.txt (written twice)"));
}

void MemberRulesTest::runOutputs()
{
    // Has compares normalised paths: doubled slashes and "." levels make no difference, but case
    // and the folder do.
    RunOutputs written;
    written.Add("/out/d/same.txt");
    QVERIFY(written.Has("/out/d/same.txt"));
    QVERIFY(written.Has("/out/d//same.txt"));
    QVERIFY(written.Has("/out/./d/same.txt"));
    QVERIFY(!written.Has("/out/d/Same.txt"));
    QVERIFY(!written.Has("/out/same.txt"));
}

// Runs with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(MemberRulesTest)
#include "member_rules_test.moc"
