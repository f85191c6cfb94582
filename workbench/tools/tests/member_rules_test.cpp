// The extractor's rules without a window: names, folders, temporary files,
// the preview's size and the message for skipped members.
#include "tools/member_rules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrava;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<std::uint8_t> BytesOf(const char* text)
{
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

} // namespace

class MemberRulesTest : public QObject {
    Q_OBJECT

private slots:
    void leadsOutside_data();
    void leadsOutside();
    void memberFolders();
    void bmpEnding_data();
    void bmpEnding();
    void temporaryFiles();
    void sizingRule();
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
    QTest::newRow("three dots are a name") << "...\\a.txt" << "";
    QTest::newRow("one dot stays") << ".\\a.txt" << "";
    QTest::newRow("colon after a word") << "notes:v2.txt" << "";
    QTest::newRow("leading backslash") << "\\windows\\a.txt" << "it begins with \"\\\"";
    QTest::newRow("leading slash") << "/etc/a.txt" << "it begins with \"/\"";
    QTest::newRow("drive") << "C:\\a.txt" << "it holds the drive \"C:\"";
    QTest::newRow("drive-relative") << "d:a.txt" << "it holds the drive \"d:\"";
    QTest::newRow("drive below a level") << "Skins\\E:\\a.txt" << "it holds the drive \"E:\"";
    QTest::newRow("dots first") << "..\\escape.txt" << "it has a level \"..\"";
    QTest::newRow("dots deeper") << "a\\b\\..\\..\\..\\c.txt" << "it has a level \"..\"";
    QTest::newRow("dots behind a slash") << "a/../../c.txt" << "it has a level \"..\"";
    QTest::newRow("dots last") << "a\\.." << "it has a level \"..\"";
    QTest::newRow("folder only") << "Skins\\" << "it names a folder, not a file";
    QTest::newRow("this folder") << "Skins\\." << "it names a folder, not a file";
    QTest::newRow("empty") << "" << "it has no name";
}

void MemberRulesTest::leadsOutside()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QCOMPARE(WhyLeadsOutside(name).value_or(QString()), reason);
}

void MemberRulesTest::memberFolders()
{
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath("out/Skins"));
    const QString out = tree.path() + "/out/";
    QVERIFY(Write(out + "Skins/keep.txt", "kept"));

    // Outermost first, existing levels left alone; the levels map to folders.
    QVERIFY(CreateMemberFolders(out, "Skins\\Ice/Deep\\tile.bmp").ok());
    QVERIFY(QDir(out + "Skins/Ice/Deep").exists());
    QCOMPARE(Read(out + "Skins/keep.txt"), QByteArray("kept"));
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

void MemberRulesTest::bmpEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bmp");
    QTest::newRow("lower") << "a.bmp" << true;
    QTest::newRow("upper in a folder") << "Skins\\Ice\\tile.BMP" << true;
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
    auto empty = WriteTemporaryFile(out, "temp.bmp", {});
    QVERIFY(empty.ok());
    QCOMPARE(*empty, out + "temp_1.bmp");
    QCOMPARE(QFileInfo(*empty).size(), 0);

    QVERIFY(RemoveTemporaryFile(*first).ok());
    QVERIFY(RemoveTemporaryFile(*empty).ok());
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"temp.bmp"});

    // A folder that is not there: the failure names the file.
    auto nowhere = WriteTemporaryFile(out + "gone/", "temp.bmp", BytesOf("x"));
    QVERIFY(!nowhere.ok());
    QCOMPARE(QString::fromStdString(nowhere.error()),
             "Cannot write the temporary file \"" + out + "gone/temp.bmp\": its folder does not exist.");
}

void MemberRulesTest::sizingRule()
{
    QCOMPARE(ZoomedPictureSize({64, 32}, 1), QSize(64, 32));
    QCOMPARE(ZoomedPictureSize({64, 32}, 2), QSize(128, 64));
    QCOMPARE(ZoomedPictureSize({0, 0}, 4), QSize(0, 0));
    QCOMPARE(ZoomedPictureSize({-5, 3}, 2), QSize(0, 6));
    QCOMPARE(ZoomedPictureSize({2'000'000'000, 1}, 4), QSize(QWIDGETSIZE_MAX, 4));

    // The frame as drawn goes round the inside.
    QCOMPARE(PreviewOuterSize({128, 64}, QMargins(4, 23, 4, 4)), QSize(136, 91));
}

void MemberRulesTest::nameText()
{
    QCOMPARE(MemberNameText("Skins\\a.bmp"), QString("Skins\\a.bmp"));
    QCOMPARE(MemberNameText("caf\xc3\xa9.bmp"), QString::fromUtf8("caf\xc3\xa9.bmp"));
    // Bytes that are not UTF-8 are read in code page 1252.
    QCOMPARE(MemberNameText("caf\xe9 \x80.bmp"), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac.bmp"));
}

void MemberRulesTest::skippedMessage()
{
    QCOMPARE(SkippedMembersMessage({{"..\\escape.txt", "it has a level \"..\""}}),
             QString("1 member was not extracted, because its name would lead outside the output folder:\n"
                     "..\\escape.txt (it has a level \"..\")"));
    QList<SkippedMember> many;
    for (int i = 1; i <= 12; ++i)
        many.append({QString("\\m%1").arg(i), "it begins with \"\\\""});
    const QStringList lines = SkippedMembersMessage(many).split('\n');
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
    RunOutputs written;
    written.Add("/out/d/same.txt");
    QVERIFY(written.Has("/out/d/same.txt"));
    QVERIFY(written.Has("/out/d//same.txt"));
    QVERIFY(written.Has("/out/./d/same.txt"));
    QVERIFY(!written.Has("/out/d/Same.txt"));
    QVERIFY(!written.Has("/out/same.txt"));
}

QTEST_GUILESS_MAIN(MemberRulesTest)
#include "member_rules_test.moc"
