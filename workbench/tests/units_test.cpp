// Pure rules of the workbench: centring, twips, stored placement values, the
// main window's place on the screens.
#include "forms/centring.h"
#include "forms/placement.h"
#include "forms/twips.h"
#include "forms/window_place.h"
#include "version.h"

#include <QLocale>
#include <QTest>

using namespace kestrava;

// Each private slot is one test. QtTest first runs the slot named x_data, then runs x once for
// each row it added, and QFETCH reads that row's values by column name.
class UnitsTest : public QObject {
    Q_OBJECT
private slots:
    void centring_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("window");
        QTest::addColumn<int>("position");
        // The expected value is half the difference: (15360 − 9840) / 2 = 2760 and (11520 − 7230)
        // / 2 = 2145.
        QTest::newRow("1024 wide at 15 twips") << 15360.0 << 9840.0 << 2760;
        QTest::newRow("768 high at 15 twips") << 11520.0 << 7230.0 << 2145;
        // Odd and negative differences keep only the whole part: 5535 / 2 = 2767.5 gives 2767, and
        // −3 / 2 = −1.5 gives −1.
        QTest::newRow("odd difference drops the half") << 15375.0 << 9840.0 << 2767;
        QTest::newRow("narrower by 3 truncates toward zero") << 9837.0 << 9840.0 << -1;
        QTest::newRow("equal") << 9840.0 << 9840.0 << 0;
        // These rows match rounding the difference half to even and then halving: 2.5 → 2 → 1, 3.5
        // → 4 → 2, −2.5 → −2 → −1, 4.6 → 5 → 2.
        QTest::newRow("half rounds down to even") << 102.5 << 100.0 << 1;
        QTest::newRow("half rounds up to even") << 103.5 << 100.0 << 2;
        QTest::newRow("negative half to even") << 97.5 << 100.0 << -1;
        QTest::newRow("fraction below half") << 104.4 << 100.0 << 2;
        QTest::newRow("fraction above half") << 104.6 << 100.0 << 2;
        QTest::newRow("shrunk About window") << 11520.0 << 6.0 << 5757;
    }
    void centring()
    {
        QFETCH(double, screen);
        QFETCH(double, window);
        QFETCH(int, position);
        QCOMPARE(CentredPosition(screen, window), position);
    }

    void fitIntoScreens_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QList<QRect>>("screens"); // available areas, the primary first
        QTest::addColumn<QRect>("placed");
        const QList<QRect> one{{0, 0, 1280, 994}};
        // A second screen right of the first, its top lower.
        const QList<QRect> two{{0, 0, 1280, 994}, {1280, 100, 1024, 768}};
        QTest::newRow("inside: as it was") << QRect(100, 80, 600, 400) << one << QRect(100, 80, 600, 400);
        QTest::newRow("filling the area exactly") << QRect(0, 0, 1280, 994) << one << QRect(0, 0, 1280, 994);
        // A window past an edge moves back without resizing: 900 + 600 = 1500 passes 1280, so x
        // becomes 1280 − 600 = 680.
        QTest::newRow("right edge out: moved left") << QRect(900, 80, 600, 400) << one << QRect(680, 80, 600, 400);
        QTest::newRow("left and top out") << QRect(-50, -20, 600, 400) << one << QRect(0, 0, 600, 400);
        // A window on no screen lands on the primary, pushed in from the far side to 1280 − 600 =
        // 680 and 994 − 400 = 594.
        QTest::newRow("off every screen: onto the primary") << QRect(5000, 4000, 600, 400) << two
                                                            << QRect(680, 594, 600, 400);
        // A side too long is cut to the area, and its position is set to the area's edge.
        QTest::newRow("twice the screen: shrunk to it") << QRect(67, 67, 2540, 2000) << one << QRect(0, 0, 1280, 994);
        QTest::newRow("wider only: the height kept") << QRect(10, 20, 1500, 300) << one << QRect(0, 20, 1280, 300);
        QTest::newRow("inside the second screen") << QRect(1400, 200, 600, 400) << two << QRect(1400, 200, 600, 400);
        // The larger overlap wins. Here it is 520 × 350 on the second screen against 80 × 400 on
        // the first, so the window goes to (1280, 100). The next row reverses this, 330 × 400
        // against 270 × 350.
        QTest::newRow("mostly on the second") << QRect(1200, 50, 600, 400) << two << QRect(1280, 100, 600, 400);
        QTest::newRow("mostly on the first") << QRect(950, 50, 600, 400) << two << QRect(680, 50, 600, 400);
        QTest::newRow("larger than the second it overlaps most") << QRect(1300, 0, 1100, 900) << two
                                                                 << QRect(1280, 100, 1024, 768);
    }
    void fitIntoScreens()
    {
        QFETCH(QRect, outer);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        QCOMPARE(FitIntoScreens(outer, screens), placed);
    }

    void twipsAtTheTestScreen()
    {
        // The offscreen and Xvfb screens report 96 logical DPI.
        QCOMPARE(TwipsPerPixelX(), 15.0);
        QCOMPARE(TwipsPerPixelY(), 15.0);
        // At 15 twips a pixel, 105, 525, 7785 and 225 twips divide exactly into 7, 35, 519 and 15
        // pixels.
        QCOMPARE(TwipsToPixels(105, 525, 7785, 225), QRect(7, 35, 519, 15));
        // 1000 / 15 ≈ 66.7 rounds to 67, and 67 × 15 = 1005, so a round trip can change the twips.
        QCOMPARE(TwipsToPixelsX(1000), 67);
        QCOMPARE(PixelsToTwipsX(67), 1005.0);
        QCOMPARE(TwipsToPixelsX(1e30), TwipsToPixelsX(1e31)); // clamped, never undefined
    }

    void storedValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::newRow("whole") << "1000" << 1000.0f;
        QTest::newRow("negative") << "-2400" << -2400.0f;
        QTest::newRow("fraction") << "1234.5" << 1234.5f;
        QTest::newRow("blanks around") << " 1500 " << 1500.0f;
        QTest::newRow("exponent") << "1.5e4" << 15000.0f;
        // Empty, partly numeric, infinite, NaN or out-of-range text yields the fallback passed in,
        // 77.
        QTest::newRow("empty") << "" << 77.0f;
        QTest::newRow("word") << "left" << 77.0f;
        QTest::newRow("trailing junk") << "100px" << 77.0f;
        QTest::newRow("infinite") << "inf" << 77.0f;
        QTest::newRow("not a number") << "nan" << 77.0f;
        QTest::newRow("too large for a float") << "1e60" << 77.0f;
    }
    void storedValues()
    {
        QFETCH(QString, text);
        QFETCH(float, value);
        QCOMPARE(ReadPlacementValue(text, 77.0f), value);
    }

    void valuesAreWrittenAsPlainText()
    {
        QCOMPARE(PlacementText(1000.0f), QStringLiteral("1000"));
        QCOMPARE(PlacementText(-15.0f), QStringLiteral("-15"));
        QCOMPARE(PlacementText(1234567.0f), QStringLiteral("1234567"));
        // 1234.5 survives writing and reading, so the fraction is kept rather than rounded away.
        QCOMPARE(ReadPlacementValue(PlacementText(1234.5f), 0), 1234.5f);
    }

    void valuesFollowTheUsersDecimalSeparator()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = PlacementText(1234.5f);
        const float back = ReadPlacementValue(text, 0);
        const float point = ReadPlacementValue(QStringLiteral("1234.5"), 0);
        // The default locale is restored before any QCOMPARE. A failed comparison returns from the
        // slot, which would leave German formatting in place for every test after it.
        QLocale::setDefault(before);
        QCOMPARE(text, QStringLiteral("1234,5"));
        QCOMPARE(back, 1234.5f);
        QCOMPARE(point, 1234.5f); // a store written under a point still reads
    }

    void versionText()
    {
        QCOMPARE(VersionText(), QStringLiteral("Version 0.6.16"));
    }
};

// QTEST_MAIN supplies main() and runs UnitsTest's slots, which QtTest finds through the moc code
// included below.
QTEST_MAIN(UnitsTest)
#include "units_test.moc"
