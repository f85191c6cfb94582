// File names that are no valid UTF-8 (names in a code page, copied from
// elsewhere): the text they read as, and the lists that show them.
#include "base/file_paths.h"
#include "formats/tests/shown_name_cases.h"
#include "controls/dir_list_box.h"
#include "controls/drives.h"
#include "controls/file_list_box.h"
#include "controls/folder_listing.h"
#include "controls/path_join.h"
#include "tests/test_support.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// Builds a QString from raw UTF-16 code units, so test rows can hold lone surrogates such as
// U+DCFF that no UTF-8 literal can express.
QString Text(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}

// Hands a name's bytes to the std::string routines as they are, high bytes included.
std::string Bytes(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// A file's device and inode, to tell which file a path leads to.
QString Identity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // Two paths give the same text only when they lead to the same file, however their names
    // differ.
    return QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino);
}

// Binary mode writes the content bytes unchanged; the result is false if opening or writing
// failed, as the stream is then in a failed state after flush.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out.flush());
}

} // namespace

// Each test runs in a fresh temporary folder that is the only drive, with message boxes recorded
// into messages_ rather than shown.
class FileNameTextTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textOfNameBytes_data();
    void textOfNameBytes();
    void shownAsTheDriverShowsThem_data();
    void shownAsTheDriverShowsThem();
    void messagesShowTheirNamesLineByLine();
    void everyCodePointRoundTrips();
    void cleanFolderPathKeepsEveryByte();
    void fileListRowsLeadToTheirOwnFiles();
    void folderOfSuchANameOpensAndIsTold();
    void currentFolderOfSuchAName();

private:
    // The temporary folder as file-system bytes with a trailing "/", so raw name bytes can be
    // appended to it directly.
    std::string Folder() const { return QFile::encodeName(tree_->path()).toStdString() + "/"; }

    // Made anew in init and removed in cleanup, so every test starts with an empty folder.
    std::unique_ptr<QTemporaryDir> tree_;
    // The process's current folder before the test; several tests move it, and cleanup puts it
    // back.
    QString startFolder_;
    // The text of every message box asked for during the test, in order.
    QStringList messages_;
};

void FileNameTextTest::init()
{
    startFolder_ = QDir::currentPath();
    tree_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tree_->isValid());
    // The drive lists see only the temporary folder, labelled "T".
    DriveTable::SetSource([root = tree_->path()] { return QList<DriveEntry>{{root, "T", false}}; });
    messages_.clear();
    // No box opens: the hook records each text and answers OK at once, so tests can count and read
    // the messages.
    SetMessageHook([this](const MessageRequest& request) {
        messages_.append(request.Text);
        return MessageAnswer::Ok;
    });
}

void FileNameTextTest::cleanup()
{
    // Undoes what init set up, so the next test starts with no hook, its own current folder and
    // the real drive table.
    SetMessageHook({});
    QDir::setCurrent(startFolder_);
    DriveTable::SetSource({});
    // Qt's own removal of the folder does not find names that are no valid UTF-8.
    std::error_code error;
    // remove_all goes by the raw bytes of Folder(), and the error_code overload keeps a failed
    // removal from throwing out of cleanup.
    std::filesystem::remove_all(Folder(), error);
    tree_.reset();
}

void FileNameTextTest::textOfNameBytes_data()
{
    // A name's bytes exactly as the file system stores them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");  // as the routines' text and std::filesystem's name read
    QTest::addColumn<QString>("shown"); // as the lists and messages show it

    // The expected texts are built from UTF-8 literals and from code units, never from the
    // routines under test.
    const QString e = QString::fromUtf8("\xc3\xa9");
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("plain") << QByteArray("a.bmp") << "a.bmp" << "a.bmp";
    QTest::newRow("valid UTF-8 of two, three and four bytes")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << e + QChar(0x20AC) + smile
        << e + QChar(0x20AC) + smile;
    QTest::newRow("a real U+FFFD") << QByteArray("\xef\xbf\xbd.bmp") << QChar(0xFFFD) + QString(".bmp")
                                   << QChar(0xFFFD) + QString(".bmp");
    // A byte that starts no valid sequence reads as the lone surrogate 0xDC00 plus the byte, here
    // U+DCFF, and shows as "\xFF".
    QTest::newRow("a lone invalid byte") << QByteArray("\xff.bmp") << QChar(0xDCFF) + QString(".bmp")
                                         << "\\xFF.bmp";
    QTest::newRow("a name in code page 1252") << QByteArray("\xe9t\xe9") << Text({0xDCE9, 't', 0xDCE9})
                                              << "\\xE9t\\xE9";
    // E2 82 stop one continuation byte short, so each becomes its own surrogate and the plain "x"
    // after them stays a letter.
    QTest::newRow("a truncated sequence, then plain") << QByteArray("\xe2\x82x") << Text({0xDCE2, 0xDC82, 'x'})
                                                      << "\\xE2\\x82x";
    QTest::newRow("a truncated sequence at the end") << QByteArray("a\xf0\x9f\x98") << Text({'a', 0xDCF0, 0xDC9F, 0xDC98})
                                                     << "a\\xF0\\x9F\\x98";
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf") << Text({0xDC80, 0xDCBF}) << "\\x80\\xBF";
    // Encoded surrogates, overlong forms and code points past U+10FFFF are invalid UTF-8, so they
    // are kept byte by byte rather than read as characters.
    QTest::newRow("an encoded surrogate") << QByteArray("\xed\xa0\x80") << Text({0xDCED, 0xDCA0, 0xDC80})
                                          << "\\xED\\xA0\\x80";
    QTest::newRow("overlong of two bytes") << QByteArray("\xc0\xaf") << Text({0xDCC0, 0xDCAF}) << "\\xC0\\xAF";
    QTest::newRow("overlong of three bytes") << QByteArray("\xe0\x80\xaf") << Text({0xDCE0, 0xDC80, 0xDCAF})
                                             << "\\xE0\\x80\\xAF";
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << Text({0xDCF4, 0xDC90, 0xDC80, 0xDC80})
                                   << "\\xF4\\x90\\x80\\x80";
    // The highest code point is valid UTF-8, reads as its surrogate pair and shows unescaped.
    QTest::newRow("U+10FFFF itself") << QByteArray("\xf4\x8f\xbf\xbf") << Text({0xDBFF, 0xDFFF}) << Text({0xDBFF, 0xDFFF});
    // U+10080 is the pair D800 DC80: its low half is no byte.
    QTest::newRow("a character whose low half looks like a byte")
        << QByteArray("\xf0\x90\x82\x80") << Text({0xD800, 0xDC80}) << Text({0xD800, 0xDC80});
    // After a valid four-byte character, a stray continuation byte is escaped alone while the
    // character before it stays whole.
    QTest::newRow("an invalid byte after a character of four bytes")
        << QByteArray("\xf0\x9f\x98\x80\x80") << smile + QChar(0xDC80) << smile + "\\x80";
    QTest::newRow("an invalid byte before a valid sequence") << QByteArray("\xff\xc3\xa9") << QChar(0xDCFF) + e
                                                             << "\\xFF" + e;
    // U+FEFF is no byte-order mark inside a name.
    QTest::newRow("U+FEFF alone") << QByteArray("\xef\xbb\xbf") << Text({0xFEFF}) << Text({0xFEFF});
    QTest::newRow("U+FEFF at the start") << QByteArray("\xef\xbb\xbfx.bmp") << QChar(0xFEFF) + QString("x.bmp")
                                         << QChar(0xFEFF) + QString("x.bmp");
    // Two U+FEFF in a row stay two characters; none is dropped as a byte-order mark.
    const QString twice = "a" + Text({0xFEFF, 0xFEFF}) + ".bmp";
    QTest::newRow("U+FEFF in the middle") << QByteArray("a\xef\xbb\xbf\xef\xbb\xbf.bmp") << twice << twice;
    // A "\" that would read as the start of an escaped byte is shown as one itself.
    QTest::newRow("a name that reads like an escaped byte") << QByteArray("\\xFF.bmp") << "\\xFF.bmp"
                                                            << "\\x5CxFF.bmp";
    // Only a backslash followed by "x" and two hex digits, of either case, is shown as "\x5C"; the
    // first backslash here has none after it and stays.
    QTest::newRow("lower-case digits after two backslashes") << QByteArray("\\\\xff") << "\\\\xff"
                                                             << "\\\\x5Cxff";
    QTest::newRow("an escape of a backslash itself") << QByteArray("\\x5c") << "\\x5c" << "\\x5Cx5c";
    // A backslash before a raw invalid byte resembles no escape and stays; only the byte itself is
    // escaped.
    QTest::newRow("a backslash before an escaped byte") << QByteArray("\\\xff") << "\\" + Text({0xDCFF})
                                                        << "\\\\xFF";
    // A single hex digit, a non-hex digit, an upper-case "X" or the end of the name after a
    // backslash leave it as it is.
    QTest::newRow("backslashes that read as no escape") << QByteArray("\\x5\\xg0\\X41\\") << "\\x5\\xg0\\X41\\"
                                                        << "\\x5\\xg0\\X41\\";
}

// Checks each row both ways: bytes to text through the routine reader and std::filesystem, text
// back to exactly the bytes through all three writers, and text to its shown form.
void FileNameTextTest::textOfNameBytes()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(FromRoutineText(Bytes(bytes)), text);
    // A name met through std::filesystem must read as the same text as through the routines, so
    // the two compare equal.
    QCOMPARE(FromFileSystemName(std::filesystem::path(Bytes(bytes))), text);
    // Exactly the bytes back, whatever they were.
    QCOMPARE(QByteArray::fromStdString(RoutineText(text)), bytes);
    QCOMPARE(QByteArray::fromStdString(RoutinePath(text)), bytes);
    QCOMPARE(QByteArray::fromStdString(FileSystemPath(text).native()), bytes);
    // ShownText works on the text, not on the bytes: only the lone surrogates and backslash
    // lookalikes change.
    QCOMPARE(ShownText(text), shown);
}

// The workbench shows a name exactly as the formats driver prints it.
void FileNameTextTest::shownAsTheDriverShowsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("shown"); // UTF-8
    // Sizes are passed along with the data, so any zero byte inside a case is kept.
    for (const auto& c : testfiles::ShownNameCases)
        QTest::newRow(c.label) << QByteArray(c.bytes.data(), qsizetype(c.bytes.size()))
                               << QByteArray(c.shown.data(), qsizetype(c.shown.size()));
}

void FileNameTextTest::shownAsTheDriverShowsThem()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, shown);
    // The expected form is UTF-8 bytes, so it too is read through FromRoutineText and compared as
    // QString.
    QCOMPARE(ShownText(FromRoutineText(Bytes(bytes))), FromRoutineText(Bytes(shown)));
}

// A message keeps its own line breaks; the names on its lines show as the lists show them.
void FileNameTextTest::messagesShowTheirNamesLineByLine()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    // The hook gets the text in its shown form: the raw 0xFF and the tab become escapes while the
    // line breaks stay.
    ShowMessageBox(nullptr, FromRoutineText("Cannot read \"/g/\xff\tx.bmp\".\n\nThe run stopped there."));
    QCOMPARE(messages_, QStringList{"Cannot read \"/g/\\xFF\\x09x.bmp\".\n\nThe run stopped there."});
}

// Every valid character, at the start of a name and after one, reads as
// itself and goes back to its own bytes.
void FileNameTextTest::everyCodePointRoundTrips()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    // Tries every code point from 1 to 0x10FFFF except the surrogate range, which has no UTF-8
    // form of its own.
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        QString character;
        // Characters above U+FFFF need a surrogate pair in QString.
        if (QChar::requiresSurrogates(code))
            character = Text({QChar::highSurrogate(code), QChar::lowSurrogate(code)});
        else
            character = QChar(char16_t(code));
        for (const QString& text : {character, "a" + character}) {
            // toUtf8 gives the reference bytes; QFAIL stops at the first character that fails and
            // names it as "U+" with at least four hex digits.
            const QByteArray bytes = text.toUtf8();
            if (FromRoutineText(Bytes(bytes)) != text || QByteArray::fromStdString(RoutineText(text)) != bytes)
                QFAIL(qPrintable(QString("U+%1 does not come back").arg(quint32(code), 4, 16, QChar('0'))));
        }
    }
}

// CleanFolderPath must collapse "//", "." and ".." without touching the surrogate-held bytes of a
// name in a code page.
void FileNameTextTest::cleanFolderPathKeepsEveryByte()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    const QString ete = Text({0xDCE9, 't', 0xDCE9});
    QCOMPARE(CleanFolderPath("/srv//" + ete), "/srv/" + ete);
    QCOMPARE(CleanFolderPath("/srv/./" + ete + "/x/../"), "/srv/" + ete);
    QVERIFY(QDir::setCurrent(tree_->path()));
    // A relative path is resolved against the current folder, here the temporary folder.
    QCOMPARE(CleanFolderPath(ete + "//x"), CurrentFolderPath() + "/" + ete + "/x");
}

void FileNameTextTest::fileListRowsLeadToTheirOwnFiles()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    // Names that a lossy reading shows alike (the byte 0xFF, U+FFFD and the
    // four characters "\xFF"; U+FEFF and none), one that is only a letter
    // case away from a pattern, and one that matches no pattern.
    for (const char* name : {"\xff.bmp", "\xef\xbf\xbd.bmp", "\\xFF.bmp", "\xef\xbb\xbfplain.bmp", "\xe9T\xe9.BMP",
                             "\xff.txt", "plain.bmp"})
        QVERIFY(WriteFile(Folder() + name, name));
    // The pattern is matched without regard to case, so the ".BMP" name is listed and only the
    // ".txt" file is left out.
    FileListBox list;
    list.SetPattern("*.bmp");
    list.SetPath(tree_->path());
    // Rows are ordered by the names' text, not by their shown form: the backslash comes before
    // letters, surrogate-held bytes (U+DCE9, U+DCFF) after them, then U+FEFF and U+FFFD last.
    QCOMPARE(ShownRows(list), (QStringList{"\\x5CxFF.bmp", "plain.bmp", "\\xE9T\\xE9.BMP", "\\xFF.bmp",
                                           QChar(0xFEFF) + QString("plain.bmp"), QChar(0xFFFD) + QString(".bmp")}));

    // Each row leads to the file of its name, and no two to one file.
    QSet<QString> files;
    for (int row = 0; row < list.ListCount(); ++row) {
        // RoutinePath turns the row's text back into the name's exact bytes, so stat finds the
        // very file the row stands for.
        const std::string path = RoutinePath(JoinPath(list.Path(), list.List(row)));
        const QString file = Identity(path);
        QVERIFY2(!file.isEmpty(), path.c_str());
        files.insert(file);
    }
    // Six rows and six distinct files: no two names have collapsed into one.
    QCOMPARE(files.size(), list.ListCount());
    QVERIFY(messages_.isEmpty());
}

void FileNameTextTest::folderOfSuchANameOpensAndIsTold()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    // mkdir takes the raw bytes, making a folder whose name Qt can hold only with surrogates.
    QVERIFY(::mkdir((Folder() + "\xe9t\xe9").c_str(), 0777) == 0);
    QVERIFY(WriteFile(Folder() + "\xe9t\xe9/inside.bmp", "x"));
    QVERIFY(QDir::setCurrent(tree_->path()));
    QWidget window;
    auto* dir = new DirListBox(&window);
    dir->resize(200, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The row is found by its shown form; row 0 is the drive root, so a sub-folder must lie after
    // it.
    const int row = ShownRows(*dir).indexOf("\\xE9t\\xE9");
    QVERIFY(row > 0);

    // Opening the folder must read it by its true bytes: no message, and Path() gives those bytes
    // back unchanged.
    DoubleClickRow(*dir, row);
    QVERIFY(messages_.isEmpty());
    QCOMPARE(QByteArray::fromStdString(RoutinePath(dir->Path())), QByteArray::fromStdString(Folder() + "\xe9t\xe9"));
    QCOMPARE(Shown(*dir, dir->currentRow()), QString("\\xE9t\\xE9"));
    FileListBox files;
    files.SetPath(dir->Path());
    QCOMPARE(ShownRows(files), QStringList{"inside.bmp"});

    // A folder of such a name that cannot be read is told in the lists' form.
    dir->SetPath(dir->Path() + QChar(0xDCFF));
    // Appending U+DCFF names a folder ending in the byte 0xFF that does not exist; its one message
    // shows the path escaped, with "\xFF" just before the closing quote.
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.front().contains("\\xE9t\\xE9\\xFF\""), qPrintable(messages_.front()));
}

void FileNameTextTest::currentFolderOfSuchAName()
{
#ifdef _WIN32
    QSKIP("Windows names are UTF-16");
#endif
    // The byte 0xFC is invalid UTF-8 here; the literal is split because "\xfcber" would otherwise
    // take "b" and "e" as further hex digits of the escape.
    const std::string folder = Folder() + "\xfc" "ber";
    QVERIFY(::mkdir(folder.c_str(), 0777) == 0);
    QVERIFY(WriteFile(folder + "/a.bmp", "x"));
    // chdir with the raw bytes sets the process's current folder, which both lists read when they
    // are built.
    QVERIFY(::chdir(folder.c_str()) == 0);
    DirListBox dir;
    FileListBox files;
    // Both lists must report the current folder with its bytes intact.
    QCOMPARE(QByteArray::fromStdString(RoutinePath(dir.Path())), QByteArray::fromStdString(folder));
    QCOMPARE(QByteArray::fromStdString(RoutinePath(files.Path())), QByteArray::fromStdString(folder));
    QCOMPARE(ShownRows(files), QStringList{"a.bmp"});
    QCOMPARE(Shown(dir, dir.currentRow()), QString("\\xFCber"));
    QVERIFY(messages_.isEmpty());
}

// The .moc include supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(FileNameTextTest)
#include "file_name_text_test.moc"
