// "ZozuDivu+" inside the real main window, on a temporary tree of folders that
// stand in for drives.
#include "tools/tests/tool_window_fixture.h"

#include "controls/dir_list_box.h"
#include "controls/drive_list_box.h"
#include "controls/file_list_box.h"
#include "tests/test_support.h"
#include "tools/frm_bmp2pbmp.h"
#include "tools/frm_pbmp2bmp.h"
#include "tools/frm_progress.h"
#include "widgets/list_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// A bitmap of 5 x 3 pixels (pad bytes in every row), bottom row first.
testfiles::BmpImage Bitmap(int seed)
{
    testfiles::BmpImage image;
    image.width = 5;
    image.height = 3;
    // Rebuilding an image from the same seed gives the same pixels, so expected skins and
    // round-trip results can be made independently of the files on disk.
    image.rows = testfiles::PatternRows(5, 3, seed);
    return image;
}

// The skin that bitmap `seed` becomes: the same rows, top row first.
ByteVector Skin(int seed, std::int32_t paletteId, std::int32_t flags)
{
    testfiles::PbmpImage skin;
    skin.width = 5;
    skin.height = 3;
    skin.rows = testfiles::ReversedRows(Bitmap(seed).rows, 5, 3);
    // These are the two fields the tests vary, and Flags and PaletteNumber read them back from
    // written skins.
    skin.attributeFlags = flags;
    skin.paletteId = paletteId;
    return testfiles::PbmpBytes(skin);
}

std::int32_t Field(const ByteVector& bytes, std::size_t at)
{
    // Returns -1 when fewer than four bytes remain, for example offset 8 in a 10-byte buffer.
    // Otherwise it joins four bytes low byte first, so 05 00 00 00 reads as 5.
    if (bytes.size() < at + 4)
        return -1;
    return std::int32_t(std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                        std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24);
}
std::int32_t Flags(const ByteVector& skin) { return Field(skin, 32); }
// The palette number is read from the last four bytes of the skin.
std::int32_t PaletteNumber(const ByteVector& skin) { return Field(skin, skin.size() - 4); }

// The flags a skin gets for each option, by the option's label.
std::int32_t FlagsOfLabel(const QString& label)
{
    // Labels are matched exactly as the window shows them, spelling included. An unknown label
    // gives -1, which no skin's flags can equal.
    if (label == "None")
        return 8;
    if (label == "Additive Palette")
        return 24;
    if (label == "Subtractive Palette")
        return 40;
    if (label == "Tranlucent Image")
        return 12;
    if (label == "Transparent Background Black (RGB 0,0,0)")
        return 9;
    return -1;
}

// Closes any modal window that a batch opens (the palette chooser) and notes it.
class ModalWatch {
public:
    // The zero timer fires on the next pass of an event loop. If a batch opens a modal chooser,
    // that pass happens inside the chooser's own loop, so the chooser is found and closed. If no
    // modal is open at that moment, nothing is recorded, and the timer never fires again.
    ModalWatch()
    {
        // The lambda shares the flag by shared_ptr, so it stays valid even if the watch is
        // destroyed before the timer fires.
        QTimer::singleShot(0, [opened = opened_] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                *opened = true;
                modal->close();
            }
        });
    }
    bool Opened() const { return *opened_; }

private:
    std::shared_ptr<bool> opened_ = std::make_shared<bool>(false);
};

// This says what paletteAndOption does between its first run and its last: nothing (one run only),
// move the slider to 5 and run again, or close and reopen the window and run again.
enum class Between { Nothing, SliderOnly, Reopened };

} // namespace

// This declaration is needed so Between can be a column in addColumn and QFETCH.
Q_DECLARE_METATYPE(Between)

class Bmp2PbmpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { StartWorkbench(); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void loadState();
    void eachStopFacesItsLabel();
    void paletteAndOption_data();
    void paletteAndOption();
    void everyRowWritesTheNumberItShows();
    void threeWithTheSecondNotABitmap();
    void outputFolderIsSourceFolder();
    void skinsConvertBackToTheSamePixels();

private:
    static frmbmp2pbmp* Open() { return OpenTool<frmbmp2pbmp>(&frmMain::mnuToolsmakeskin_Click); }
    void Reopen();
    void Start();
    QString A(const QString& below = {}) const { return tree_->A(below); }
    QString B(const QString& below = {}) const { return tree_->B(below); }

    std::unique_ptr<FolderTree> tree_;
    std::unique_ptr<MessageAnswerer> answerer_;
    // This pointer does not own the window. CloseTool destroys the window, and cleanup clears the
    // pointer.
    frmbmp2pbmp* window_ = nullptr;
};

void Bmp2PbmpTest::init()
{
    // Every case starts as a fresh run of the program: no palette chosen yet.
    frmbmp2pbmp::paluse.clear();
    // Both remembered choices are cleared, because paletteAndOption checks that a reopened window
    // still uses them.
    frmbmp2pbmp::newpica.clear();
    tree_ = std::make_unique<FolderTree>(QStringList{"A/art", "A/skins", "B/out", "B/back"}, "A/art");
    QVERIFY(tree_->IsValid());
    // In list order: a bitmap, a file that is not one, a bitmap.
    QVERIFY(WriteBytes(A("art/a.bmp"), testfiles::BmpBytes(Bitmap(1))));
    QVERIFY(WriteBytes(A("art/b.BMP"), {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'}));
    QVERIFY(WriteBytes(A("art/c.Bmp"), testfiles::BmpBytes(Bitmap(3))));
    // This file checks the file list's filter, since loadState expects only the three bitmaps
    // whatever the case of their extensions.
    QVERIFY(WriteBytes(A("art/notes.txt"), {'x'}));
    answerer_ = std::make_unique<MessageAnswerer>();
    window_ = Open();
    QVERIFY(window_);
    // Outputs go to B/out so that they never overwrite the sources in A/art.
    window_->Dir2->SetPath(B("out"));
}

void Bmp2PbmpTest::cleanup()
{
    CloseTool<frmbmp2pbmp>();
    // The PBMP -> BMP window is closed too, since skinsConvertBackToTheSamePixels opens it.
    CloseTool<frmpbmp2bmp>();
    window_ = nullptr;
    answerer_.reset();
    tree_.reset();
}

void Bmp2PbmpTest::Reopen()
{
    CloseTool<frmbmp2pbmp>();
    // This confirms that the old window is really gone, so Open builds a new one in its design
    // state.
    QVERIFY(!ToolWindowInstance<frmbmp2pbmp>());
    window_ = Open();
    QVERIFY(window_);
    window_->Dir2->SetPath(B("out"));
}

void Bmp2PbmpTest::Start()
{
    // The tests read outputs straight after this call, which relies on the batch finishing inside
    // the click.
    window_->cmdconvert->click();
}

void Bmp2PbmpTest::loadState()
{
    frmbmp2pbmp& w = *window_;
    QCOMPARE(w.windowTitle(), QString("ZozuDivu+"));

    QCOMPARE(Listed(*w.File1), (QStringList{"a.bmp", "b.BMP", "c.Bmp"}));
    QCOMPARE(w.File1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(w.cmdconvert->isEnabled());
    QCOMPARE(w.cmdconvert->parentWidget()->objectName(), QString("Frame9"));

    // The palette rows exactly as designed: the numbers and names line up on
    // the screen, the texts keep their blanks and tabs.
    QStringList rows{" 500         Desert"};
    for (const char* row : {" 503\tHuman1", " 504\tIce", " 506\tLush", " 509\tSavana", " 510\tTitan", " 518\tMud",
                            " 519\tMars", " 520\tAlien", "1071\txxxxWORLD", "1135\tEntities", "1136\tSkins",
                            "1137\tUNKNOWN", "1467\tCommander", "1974\tSubtractive", "1975\tAdditive",
                            "1976\tTranslBW", "1977\tTranslRG", "4294\tShell", "5150\tInterface"})
        rows.append(row);
    QCOMPARE(Listed(*w.List1), rows);
    QCOMPARE(w.List1->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(SelectedRows(*w.List1).isEmpty());
    QCOMPARE(w.List1->parentWidget()->objectName(), QString("Frame11"));
    QCOMPARE(qobject_cast<QGroupBox*>(w.List1->parentWidget())->title(), QString("Palette"));

    QCOMPARE(w.Slider1->orientation(), Qt::Vertical);
    QCOMPARE(w.Slider1->minimum(), 1);
    QCOMPARE(w.Slider1->maximum(), 5);
    QCOMPARE(w.Slider1->value(), 1);
    QCOMPARE(qobject_cast<QGroupBox*>(w.Slider1->parentWidget())->title(), QString("Advanced Options"));
    const QStringList labels{"Additive Palette", "Subtractive Palette", "Tranlucent Image",
                             "Transparent Background Black (RGB 0,0,0)", "None"};
    for (int index = 0; index < 5; ++index) {
        QCOMPARE(w.Label5[index]->text(), labels[index]);
        QCOMPARE(w.Label5[index]->property("Index").toInt(), index);
        // Nothing cut off: the wrapped text fits its label.
        QVERIFY2(w.Label5[index]->heightForWidth(w.Label5[index]->width()) <= w.Label5[index]->height(),
                 qPrintable(labels[index]));
    }

    QCOMPARE(TabOrder(&w, w.Drive1),
             (QStringList{"Drive1", "Dir1", "File1", "Drive2", "Dir2", "Slider1", "List1", "cmdconvert"}));
    QVERIFY(answerer_->shown.isEmpty());
}

void Bmp2PbmpTest::eachStopFacesItsLabel()
{
    // The thumb at position k lies beside the k-th label from the top: a press
    // there takes hold of the thumb rather than stepping the slider.
    QVERIFY(AtDesignDpi());
    QSlider& slider = *window_->Slider1;
    // Slider position k faces fromTop[k-1]: 1 is "None" (Label5[4]), 2 is "Additive Palette"
    // (Label5[0]), and so on down to 5, "Transparent Background Black".
    const QList<QLabel*> fromTop{window_->Label5[4], window_->Label5[0], window_->Label5[1], window_->Label5[2],
                                 window_->Label5[3]};
    for (int position = 1; position <= 5; ++position) {
        slider.setValue(position);
        const QLabel& label = *fromTop[position - 1];
        // The labels' first line is 255 twips high, which is 17 pixels at 15 twips per pixel.
        // Adding 17 / 2 = 8 aims at the middle of that line, which is why the design DPI is
        // required.
        const int firstLine = label.y() + 17 / 2; // the labels' first lines: 255 twips high
        // This takes label.y() and slider.y() as positions in the same parent, so subtracting
        // gives the point in the slider's own coordinates.
        const QPoint beside(slider.width() / 2, firstLine - slider.y());
        QTest::mousePress(&slider, Qt::LeftButton, {}, beside);
        QVERIFY2(slider.isSliderDown(), qPrintable(label.text()));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, beside);
        QCOMPARE(slider.value(), position);
    }
}

void Bmp2PbmpTest::paletteAndOption_data()
{
    QTest::addColumn<int>("row");     // the palette row selected at the first run; -1: none
    QTest::addColumn<int>("slider");  // the slider at the first run
    QTest::addColumn<Between>("between");
    QTest::addColumn<int>("paletteId"); // what the last run writes
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("paluse");
    QTest::addColumn<QString>("newpica");

    // With no row selected, the skin gets palette 0 and the "None" flags 8, whatever the slider is
    // at. Both remembered choices stay empty.
    QTest::newRow("no palette row ever: the slider is not read")
        << -1 << 4 << Between::Nothing << 0 << 8 << QString() << QString();
    // Row 9 shows 1071. Slider 4 faces "Tranlucent Image", giving 12. ModalWatch confirms that no
    // chooser opens.
    QTest::newRow("the world palette's row, Tranlucent Image: no question")
        << 9 << 4 << Between::Nothing << 1071 << 12 << "9" << "4";
    // Row 2 shows 504. The second run's slider value, 5, faces "Transparent Background Black",
    // giving 9, so the last run uses the new position.
    QTest::newRow("only the slider moved before the second run")
        << 2 << 1 << Between::SliderOnly << 504 << 9 << "2" << "5";
    // Row 6 shows 518, and slider 2 faces "Additive Palette", giving 24. After the reopen the list
    // has no selection and the slider is back at 1, yet the last run still writes 518 and 24 from
    // the remembered paluse and newpica.
    QTest::newRow("closed and opened again, no row chosen: the last choice stands")
        << 6 << 2 << Between::Reopened << 518 << 24 << "6" << "2";
}

void Bmp2PbmpTest::paletteAndOption()
{
    QFETCH(int, row);
    QFETCH(int, slider);
    QFETCH(Between, between);
    QFETCH(int, paletteId);
    QFETCH(int, flags);
    QFETCH(QString, paluse);
    QFETCH(QString, newpica);

    Select(*window_->File1, {"a.bmp", "c.Bmp"});
    if (row >= 0)
        window_->List1->SetSelected(row, true);
    window_->Slider1->setValue(slider);
    ModalWatch watch;
    Start();
    if (between == Between::SliderOnly) {
        window_->Slider1->setValue(5);
        Start();
    } else if (between == Between::Reopened) {
        Reopen();
        QVERIFY(SelectedRows(*window_->List1).isEmpty());
        QCOMPARE(window_->Slider1->value(), 1);
        Select(*window_->File1, {"a.bmp", "c.Bmp"});
        Start();
    }

    QVERIFY(!watch.Opened());
    QVERIFY(answerer_->shown.isEmpty());
    QCOMPARE(ReadBytes(B("out/a.bmp")), Skin(1, paletteId, flags));
    QCOMPARE(ReadBytes(B("out/c.Bmp")), Skin(3, paletteId, flags));
    QCOMPARE(frmbmp2pbmp::paluse, paluse);
    QCOMPARE(frmbmp2pbmp::newpica, newpica);
    // These statics keep the last file of the batch. c.Bmp comes after a.bmp in list order.
    QCOMPARE(frmbmp2pbmp::infile, QDir::toNativeSeparators(A("art/c.Bmp")));
    QCOMPARE(frmbmp2pbmp::OutFile, QDir::toNativeSeparators(B("out/c.Bmp")));
}

void Bmp2PbmpTest::everyRowWritesTheNumberItShows()
{
    // Each row, with the slider going round its five positions: the skin
    // carries the number the row shows and the flags of the label facing the
    // slider.
    const QList<QLabel*> fromTop{window_->Label5[4], window_->Label5[0], window_->Label5[1], window_->Label5[2],
                                 window_->Label5[3]};
    Select(*window_->File1, {"a.bmp"});
    for (int row = 0; row < window_->List1->ListCount(); ++row) {
        // This cycles the slider: rows 0 to 4 use positions 1 to 5, and row 5 goes back to 1.
        const int position = row % 5 + 1;
        window_->List1->SetSelected(row, true);
        window_->Slider1->setValue(position);
        Start();
        const ByteVector skin = ReadBytes(B("out/a.bmp"));
        const QString shown = window_->List1->List(row);
        // The first four characters hold the number, for example " 503\tHuman1" gives " 503",
        // which is 503, and row 0 gives 500.
        QCOMPARE(PaletteNumber(skin), shown.left(4).trimmed().toInt());
        QCOMPARE(Flags(skin), FlagsOfLabel(fromTop[position - 1]->text()));
    }
    QVERIFY(answerer_->shown.isEmpty());
}

void Bmp2PbmpTest::threeWithTheSecondNotABitmap()
{
    frmProgress& progress = *Module1::ProgressForm;
    ShowCounter counter;
    // The counter records each show and hide of the progress window during the batch.
    progress.installEventFilter(&counter);
    Select(*window_->File1, {"a.bmp", "b.BMP", "c.Bmp"});
    // Row 18 shows 4294, and slider 3 faces "Subtractive Palette", giving 40. These are the values
    // expected in both written skins.
    window_->List1->SetSelected(18, true);
    window_->Slider1->setValue(3);
    Start();
    progress.removeEventFilter(&counter);

    QCOMPARE(ReadBytes(B("out/a.bmp")), Skin(1, 4294, 40));
    QCOMPARE(ReadBytes(B("out/c.Bmp")), Skin(3, 4294, 40));
    // The file that is not a bitmap produces no output, and the batch carries on to c.Bmp.
    QCOMPARE(QDir(B("out")).entryList(QDir::Files), (QStringList{"a.bmp", "c.Bmp"}));
    QCOMPARE(answerer_->shown.size(), 1);
    const ShownMessage& message = answerer_->shown.front();
    QCOMPARE(message.text, QString("This is not a valid Bitmap file"));
    QCOMPARE(message.progressCaption, QString("Progress - b.BMP"));
    QVERIFY(message.progressVisible);

    // The outer bar counts the three files, and it reaches 3 even though one file failed.
    QCOMPARE(progress.ProgressBar1->Max(), 3.0f);
    QCOMPARE(progress.ProgressBar1->Value(), 3.0f);
    QCOMPARE(progress.ProgressBar2->Max(), 3.0f); // c.Bmp's rows
    QCOMPARE(progress.ProgressBar2->Value(), 3.0f);
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QVERIFY(!progress.isVisible());
    // The window is shown once and hidden once for the whole batch, not once per file.
    QCOMPARE(counter.shows, 1);
    QCOMPARE(counter.hides, 1);
}

void Bmp2PbmpTest::outputFolderIsSourceFolder()
{
    QVERIFY(WriteBytes(A("skins/SKIN.BMP"), testfiles::BmpBytes(Bitmap(7))));
    QVERIFY(WriteBytes(A("skins/OTHER.BMP"), testfiles::BmpBytes(Bitmap(8))));
    window_->Dir1->SetPath(A("skins"));
    window_->Dir2->SetPath(A("skins"));
    Select(*window_->File1, {"SKIN.BMP"});
    window_->List1->SetSelected(0, true);
    Start();

    QVERIFY(answerer_->shown.isEmpty());
    // Row 0 shows 500, and the default slider value 1 faces "None", giving 8. The picked file is
    // overwritten in place, while OTHER.BMP and the file count stay the same.
    QCOMPARE(ReadBytes(A("skins/SKIN.BMP")), Skin(7, 500, 8));
    QCOMPARE(ReadBytes(A("skins/OTHER.BMP")), testfiles::BmpBytes(Bitmap(8)));
    QCOMPARE(QDir(A("skins")).entryList(QDir::Files).size(), 2);
}

void Bmp2PbmpTest::skinsConvertBackToTheSamePixels()
{
    // Three skins made with a palette and an option, then turned back into
    // bitmaps by the "PBMP -> BMP" window: the same pixels, row for row.
    QVERIFY(WriteBytes(A("skins/a.bmp"), testfiles::BmpBytes(Bitmap(1))));
    QVERIFY(WriteBytes(A("skins/c.Bmp"), testfiles::BmpBytes(Bitmap(3))));
    QVERIFY(WriteBytes(A("skins/d.bmp"), testfiles::BmpBytes(Bitmap(4))));
    window_->Dir1->SetPath(A("skins"));
    Select(*window_->File1, {"a.bmp", "c.Bmp", "d.bmp"});
    // Row 3 shows 506, and slider 2 faces "Additive Palette".
    window_->List1->SetSelected(3, true);
    window_->Slider1->setValue(2);
    Start();

    auto* back = OpenTool<frmpbmp2bmp>(&frmMain::mnuToolspbmp2bmp_Click);
    QVERIFY(back);
    back->Dir1->SetPath(B("out"));
    back->Dir2->SetPath(B("back"));
    Select(*back->File1, {"a.bmp", "c.Bmp", "d.bmp"});
    back->cmdconvert->click();

    QVERIFY(answerer_->shown.isEmpty());
    for (const auto& [name, seed] : {std::pair{"a.bmp", 1}, std::pair{"c.Bmp", 3}, std::pair{"d.bmp", 4}}) {
        const ByteVector result = ReadBytes(B("back/") + name);
        // A BMP with a 256-entry colour table has a 1078-byte header. Each 5-pixel row is padded
        // to 8 bytes, so 3 rows add 24 bytes.
        QCOMPARE(result.size(), std::size_t(1078 + 8 * 3));
        QCOMPARE(ByteVector(result.begin() + 1078, result.end()), Bitmap(seed).rows);
        QCOMPARE(Field(result, 18), 5); // width
        QCOMPARE(Field(result, 22), 3); // height
    }
}

QTEST_MAIN(Bmp2PbmpTest)
#include "frm_bmp2pbmp_test.moc"
