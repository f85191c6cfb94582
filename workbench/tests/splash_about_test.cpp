// The splash and About windows: design, centring, "Continue" and the closing animation.
#include "forms/centring.h"
#include "frm_about.h"
#include "frm_main.h"
#include "frm_splash.h"
#include "module1.h"
#include "tests/test_support.h"
#include "tools/frm_progress.h"
#include "widgets/picture_box.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// Converts the screen size and the window size to twips at 15 per pixel, centres in twips, then
// integer-divides back to pixels, so the expected point truncates the way a twip-based calculation
// does. For example, a 656-pixel width becomes 9840 twips.
QPoint Centred(QSize window)
{
    const QRect screen = QApplication::primaryScreen()->geometry();
    return {CentredPosition(screen.width() * 15.0, window.width() * 15.0) / 15,
            CentredPosition(screen.height() * 15.0, window.height() * 15.0) / 15};
}

} // namespace

class SplashAboutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTemporarySettings(); }

    // 308278 bytes is what an uncompressed 8-bit BMP of this size takes: a 14-byte file header, a
    // 40-byte info header, 256 × 4 palette bytes and 640 × 480 pixel bytes.
    void pictureIsOurOwnArt()
    {
        const QImage picture(QStringLiteral(":/art/picture.bmp"));
        QCOMPARE(picture.size(), QSize(640, 480));
        QCOMPARE(picture.format(), QImage::Format_Indexed8);
        QCOMPARE(picture.colorCount(), 256);
        QFile file(QStringLiteral(":/art/picture.bmp"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), 308278);
        QSet<int> used;
        // Samples every third pixel each way, which gives 214 × 160 points.
        for (int y = 0; y < 480; y += 3)
            for (int x = 0; x < 640; x += 3)
                used.insert(picture.pixelIndex(x, y));
        QVERIFY(used.size() > 150); // a painted scene, not a blank rectangle
        const QImage icon(QStringLiteral(":/art/kestrava.png"));
        QCOMPARE(icon.size(), QSize(32, 32));
        // The icon must be 32 × 32 with a palette of more than 4 and at most 16 colours.
        QVERIFY(icon.colorCount() <= 16 && icon.colorCount() > 4);
    }

    void splashDesign()
    {
        frmSplash splash;
        QCOMPARE(splash.objectName(), QStringLiteral("frmSplash"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // Also checks the centring: the expected position comes from the same twip arithmetic as
        // Centred.
        QCOMPARE(splash.size(), QSize(656, 482)); // 9840 x 7230 twips
        QCOMPARE(splash.pos(), Centred(splash.size()));
        QCOMPARE(splash.Command1->text(), QStringLiteral("Continue"));
        // Command1 sits inside Picture1, so these coordinates are relative to Picture1 and not to
        // the window.
        QCOMPARE(splash.Command1->geometry(), QRect(256, 448, 137, 25));
        QCOMPARE(splash.Command1->parentWidget()->objectName(), QStringLiteral("Picture1"));
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Version 0.6.16"));
        QCOMPARE(splash.lblVersion->geometry(), QRect(424, 456, 217, 17));
        QVERIFY(splash.lblVersion->alignment() & Qt::AlignRight);
        QVERIFY(splash.lblVersion->font().bold());
        QCOMPARE(splash.lblVersion->font().pointSizeF(), 8.25);
    }

    // The main form has to exist before Continue is pressed, because pressing it loads and shows
    // that form. The QPointer becomes null once the splash is deleted.
    void continueOpensTheMainWindow()
    {
        Module1::MainForm = new frmMain;
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        QVERIFY(!Module1::MainForm->Loaded());
        QTest::keyClick(splash, Qt::Key_Escape); // Esc does nothing
        QVERIFY(splash && splash->isVisible());
        splash->Command1->setFocus();
        QTest::keyClick(splash->Command1, Qt::Key_Return); // Enter while "Continue" has the focus
        QVERIFY(Module1::MainForm->Loaded());
        QVERIFY(Module1::MainForm->isVisible());
        // The splash does not go away at once, so this waits until the QPointer reports it
        // deleted.
        QTRY_VERIFY(!splash);
        // Deletes the form and clears the shared pointer, so later tests do not find a stale main
        // form.
        delete Module1::MainForm;
        Module1::MainForm = nullptr;
    }

    void aboutDesign()
    {
        frmMain owner;
        frmAbout about(&owner);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Project1"));
        QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(about.size(), QSize(656, 482));
        QCOMPARE(about.pos(), Centred(about.size())); // centred on the screen by its load
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 0.6.16"));
        QVERIFY(about.lblDescription->text().startsWith(
            QStringLiteral("Kestrava is a package of programs to allow easier access to different Media content "
                           "from the game Sundral.  ")));
        QCOMPARE(about.lblDisclaimer->text(),
                 QStringLiteral("Warning:  I will not be responsible for an damage that may result from the proper "
                                "or inproper use of this program."));
        QCOMPARE(about.lblDisclaimer->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(about.lblDescription->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QVERIFY(about.lblDescription->wordWrap());
        QVERIFY(about.Label1->text().contains(QStringLiteral("2026")));
        QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
        QCOMPARE(about.cmdOK->geometry(), QRect(544, 440, 98, 23));
        QVERIFY(about.cmdOK->isDefault());
    }

    // Covers three ways of closing, plus a second OK click that arrives while the closing
    // animation is already running.
    void closingAnimationEndsCentredAndUnloadsOnce_data()
    {
        QTest::addColumn<QString>("press");
        QTest::newRow("OK") << "click";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("OK pressed again while shrinking") << "twice";
    }
    void closingAnimationEndsCentredAndUnloadsOnce()
    {
        QFETCH(QString, press);
        frmMain owner;
        frmAbout about(&owner);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        int finished = 0;
        QRect end;
        // Counts the finished signals and records the geometry at the moment the dialog finishes,
        // which is the end size of the animation.
        connect(&about, &QDialog::finished, [&] {
            ++finished;
            end = about.geometry();
        });
        if (press == "twice")
            QTimer::singleShot(0, about.cmdOK, &QPushButton::click);
        if (press == "enter")
            QTest::keyClick(&about, Qt::Key_Return);
        else if (press == "escape")
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            about.cmdOK->click();
        // Whichever way the dialog is closed, and however often OK is pressed, it must finish
        // once, unload once and end hidden.
        QCOMPARE(finished, 1);
        QCOMPARE(about.TimesUnloaded(), 1);
        QVERIFY(!about.isVisible());
        // Whole pixels of 15 twips: a 12-twip step takes one pixel off each
        // side, so the height reaches nothing after 482 steps, before the 602
        // counted ones, and the animation ends there. A real window system may
        // carry out a size late, which carries into the next step.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            // The height is 482 pixels and each step takes one pixel off it, so 482 steps bring it
            // to 0. The width loses the same amount: 656 − 482 = 174.
            QCOMPARE(about.StepsTaken(), 482);
            QCOMPARE(end.size(), QSize(656 - 482, 0));
        } else {
            QVERIFY(about.StepsTaken() > 0 && about.StepsTaken() <= 602);
            QVERIFY(end.height() == 0 || end.width() == 0);
        }
        // Every step keeps the window centred, so the final rectangle must sit where Centred
        // places a window of its final size.
        QCOMPARE(end.topLeft(), Centred(end.size()));
        // Lets any late timer or queued click run, then checks that none of them unloaded the
        // dialog a second time.
        QTest::qWait(20);
        QCOMPARE(about.TimesUnloaded(), 1);
    }

    void shortWindowsTakeFewSteps_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("steps");
        // A window with no height ends before any step is taken.
        QTest::newRow("no height: no step") << QSize(656, 0) << 0;
        // One pixel is 15 twips, so a single 12-twip step leaves 3 twips of width, below one
        // step's worth, and the animation stops.
        QTest::newRow("width falls below 12 twips first") << QSize(1, 300) << 1;
        QTest::newRow("one pixel high") << QSize(656, 1) << 1;
    }
    void shortWindowsTakeFewSteps()
    {
        QFETCH(QSize, size);
        QFETCH(int, steps);
        frmMain owner;
        frmAbout about(&owner);
        about.show();
        // Resizing after show sets the size the animation starts from.
        about.resize(size);
        about.cmdOK->click();
        QCOMPARE(about.StepsTaken(), steps);
        QCOMPARE(about.TimesUnloaded(), 1);
        // Shrinking must never drive either dimension below zero.
        QVERIFY(about.width() >= 0 && about.height() >= 0);
    }
};

QTEST_MAIN(SplashAboutTest)
#include "splash_about_test.moc"
