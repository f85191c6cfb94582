// The program's command line, run as a user runs it: with and without a
// display, asked for help or its version, or given what it does not take.
#include "version.h"

#include <QProcess>
#include <QTest>

#include <sys/resource.h>

namespace {

// The child's environment: no display at all, Qt's offscreen platform, or a
// platform named although it cannot come up.
enum class Platform { NoDisplay, Offscreen, UnreachableX11 };

struct Answer {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

Answer RunProgram(const QStringList& arguments, Platform platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (platform == Platform::Offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else if (platform == Platform::UnreachableX11)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Qt aborts when its platform fails; that leaves no core file behind.
    process.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    process.start(QStringLiteral(KESTRAVA_PROGRAM), arguments);
    Answer answer;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return answer;
    }
    answer.crashed = process.exitStatus() == QProcess::CrashExit;
    answer.status = answer.crashed ? -1 : process.exitCode();
    answer.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    answer.err = QString::fromLocal8Bit(process.readAllStandardError());
    return answer;
}

const QString VersionLine = QStringLiteral("kestrava ") + kestrava::VersionNumber() + '\n';

} // namespace

Q_DECLARE_METATYPE(Platform)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // `out` and `err` are how the streams start; an empty one must stay empty.
        const QString usage = QStringLiteral("Usage: ") + KESTRAVA_PROGRAM + " [options]\n";
        const QString noArguments = QStringLiteral("kestrava: Kestrava takes no arguments, not \"Sundral.vol\".\n\n");
        const auto row = [](const char* name, const QStringList& arguments, Platform platform, int status,
                            const QString& out, const QString& err) {
            QTest::newRow(name) << arguments << platform << status << out << err;
        };
        row("help", {"--help"}, Platform::Offscreen, 0, usage, {});
        row("help, short", {"-h"}, Platform::Offscreen, 0, usage, {});
        row("help without a display", {"--help"}, Platform::NoDisplay, 0, usage, {});
        row("version", {"--version"}, Platform::Offscreen, 0, VersionLine, {});
        row("version, short", {"-v"}, Platform::Offscreen, 0, VersionLine, {});
        row("version without a display", {"--version"}, Platform::NoDisplay, 0, VersionLine, {});
        row("unknown option", {"--frobnicate"}, Platform::Offscreen, 2, {},
            "kestrava: Unknown option 'frobnicate'.\n\n" + usage);
        row("unknown option without a display", {"-x"}, Platform::NoDisplay, 2, {},
            "kestrava: Unknown option 'x'.\n\n" + usage);
        row("an argument", {"Sundral.vol"}, Platform::Offscreen, 2, {}, noArguments + usage);
        row("help and an argument", {"--help", "Sundral.vol"}, Platform::NoDisplay, 2, {}, noArguments + usage);
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Platform, platform);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Answer answer = RunProgram(arguments, platform);
        QCOMPARE(answer.status, status);
        QVERIFY2(out.isEmpty() ? answer.out.isEmpty() : answer.out.startsWith(out), qPrintable(answer.out));
        QVERIFY2(err.isEmpty() ? answer.err.isEmpty() : answer.err.startsWith(err), qPrintable(answer.err));
    }

    void helpNamesBothOptions()
    {
        const QString help = RunProgram({"--help"}, Platform::NoDisplay).out;
        QVERIFY2(help.contains("-h, --help") && help.contains("-v, --version"), qPrintable(help));
    }

    // One line of its own, naming both variables and the way to a virtual
    // display, and the status of a program that could not start.
    void withoutDisplaySaysWhatIsMissing()
    {
        const Answer answer = RunProgram({}, Platform::NoDisplay);
        QCOMPARE(answer.status, 1);
        QCOMPARE(answer.out, QString());
        QCOMPARE(answer.err.count('\n'), 1);
        QVERIFY(answer.err.endsWith('\n'));
        for (const char* part : {"graphical display", "DISPLAY", "WAYLAND_DISPLAY", "\"xvfb-run -a kestrava\""})
            QVERIFY2(answer.err.contains(QLatin1String(part)), qPrintable(answer.err));
    }

    // A platform the user names is Qt's to open, and its failure Qt's to tell.
    void namedPlatformIsLeftToQt()
    {
        const Answer answer = RunProgram({}, Platform::UnreachableX11);
        QVERIFY(answer.crashed || answer.status != 0);
        QVERIFY2(!answer.err.contains("xvfb-run -a kestrava"), qPrintable(answer.err));
        QVERIFY2(answer.err.contains("xcb"), qPrintable(answer.err));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
