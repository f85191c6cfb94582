// The tool window kit on its own: the batch pieces, the control kinds of the
// design tables and the child-window frames. It links without the main window.
#include "tests/test_support.h"
#include "tools/batch.h"
#include "tools/child_frame.h"
#include "tools/frm_progress.h"
#include "widgets/form_table.h"
#include "widgets/image_box.h"
#include "widgets/list_box.h"
#include "widgets/message_box.h"
#include "widgets/tool_bar.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <stdexcept>

using namespace kestrava;

namespace {

// Records every message and answers OK.
class Messages {
public:
    // Installs a hook so that every message box raised by the code under test is recorded and
    // answered OK at once instead of waiting for a user. The object must outlive the batch call it
    // covers.
    Messages()
    {
        SetMessageHook([this](const MessageRequest& request) {
            texts.append(request.Text);
            return MessageAnswer::Ok;
        });
    }
    // Clears the hook with an empty function, so later tests get the normal message boxes again.
    ~Messages() { SetMessageHook({}); }
    QStringList texts;
};

// Extended selection is set first so that several rows can stay marked at once. Rows are marked by
// index after all names are added, so each index must be below the number of names.
void Fill(ListBox& list, const QStringList& names, const QList<int>& selected)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const QString& name : names)
        list.AddItem(name);
    for (int row : selected)
        list.SetSelected(row, true);
}

// Each key becomes a toolbar button, in this order, and is also its tooltip.
const ToolBarButton Buttons[] = {{"Back"}, {"Forward"}};

// Positions are in design units: at design DPI, Label5's {600, 360, 2175, 255} turns into the
// pixel rect (40, 24, 145, 17), one pixel per 15 units. The two Label5 entries form an array told
// apart only by Index. Inside names the container, and nullptr or no value puts the control on the
// form itself.
const Control Design[] = {
    {"Frame1", Kind::Frame, {120, 0, 3000, 3000}},
    {"List1", Kind::ListBox, {105, 210, 2000, 1000}, "", "Frame1", {}, {.Extended = true}},
    {"Slider1", Kind::Slider, {120, 1300, 375, 1935}, "", "Frame1", {}, {.Min = 1, .Max = 5, .Step = 1, .Vertical = true}},
    {.Name = "Label5", .Type = Kind::Label, .At = {600, 360, 2175, 255}, .Text = "None", .Inside = "Frame1", .Index = 4},
    {.Name = "Label5", .Type = Kind::Label, .At = {600, 720, 2175, 255}, .Text = "Additive", .Inside = "Frame1", .Index = 0},
    {"Image1", Kind::Image, {0, 0, 600, 300}},
    {"tbToolBar", Kind::ToolBar, {0, 0, 3000, 540}, "", nullptr, {}, {.Buttons = Buttons}},
    {"Command1", Kind::Button, {3200, 0, 900, 300}, "Go"},
};

} // namespace

class KitTest : public QObject {
    Q_OBJECT

private slots:
    void passGoesInListOrderAndSurvivesFailures();
    void passStopsWhenAStepSaysSo();
    void frameCountsCaptionsAndAlwaysEnds_data();
    void frameCountsCaptionsAndAlwaysEnds();
    void guardHidesOnEveryWayOut();
    void controlKindsAndArrays();
    void unknownControlsAreFaultsAtOnce();
    void listBoxEventsAndCurrentRow();
    void childFrames();
};

// Rows 0, 2 and 3 are marked, so the step sees "a", "c" and "d" in list order. Failures in "c"
// (std::runtime_error) and "d" (a non-standard throw) become messages rather than ending the pass.
// The return value of 3 counts the failed rows too.
void KitTest::passGoesInListOrderAndSurvivesFailures()
{
    ListBox list;
    Fill(list, {"a", "b", "c", "d"}, {0, 2, 3});
    Messages messages;
    QStringList reached;
    QList<int> after;
    const int done = PassOverSelected(
        list,
        [&](int row, const QString& name) -> Flow {
            reached.append(name);
            list.SetSelected(row, false); // a step may unmark its own row
            if (name == "c")
                throw std::runtime_error("disk on fire");
            if (name == "d")
                throw 42;
            return Flow::Next;
        },
        [&](int count) { after.append(count); });
    QCOMPARE(done, 3);
    QCOMPARE(reached, (QStringList{"a", "c", "d"}));
    // The after-callback sequence is pinned exactly as observed: four calls for three rows.
    QCOMPARE(after, (QList<int>{1, 1, 2, 3}));
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(messages.texts[0], QString("Cannot process \"c\": disk on fire"));
    QVERIFY(messages.texts[1].startsWith("Cannot process \"d\""));
    // Nothing stays marked because each step cleared its own row, and the pass did not trip over
    // rows being unmarked during it.
    QVERIFY(list.selectedItems().isEmpty());
}

// "b" returns Stop, so "c" is never reached even though it is marked. The after-callback still
// runs for "b", giving {1, 2}.
void KitTest::passStopsWhenAStepSaysSo()
{
    ListBox list;
    Fill(list, {"a", "b", "c"}, {0, 1, 2});
    QStringList reached;
    QList<int> after;
    PassOverSelected(
        list,
        [&](int, const QString& name) {
            reached.append(name);
            return name == "b" ? Flow::Stop : Flow::Next;
        },
        [&](int count) { after.append(count); });
    QCOMPARE(reached, (QStringList{"a", "b"}));
    QCOMPARE(after, (QList<int>{1, 2}));
}

void KitTest::frameCountsCaptionsAndAlwaysEnds_data()
{
    // Stored as int because the data column is declared with a plain type, and it is cast back to
    // BatchCaption when used.
    QTest::addColumn<int>("caption"); // BatchCaption
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("caption before each step")
        << int(BatchCaption::BeforeStep) << false << QStringList{"Progress - a", "Progress - c"};
    // With ByStep the batch leaves the caption alone, so "a" sees the preset "Progress" and "c"
    // sees the caption the step just set.
    QTest::newRow("caption by the step") << int(BatchCaption::ByStep) << false << QStringList{"Progress", "set: c"};
    QTest::newRow("run stopped at the first") << int(BatchCaption::BeforeStep) << true << QStringList{"Progress - a"};
}

void KitTest::frameCountsCaptionsAndAlwaysEnds()
{
    QFETCH(int, caption);
    QFETCH(bool, stop);
    QFETCH(QStringList, captions);
    frmProgress progress;
    progress.SetCaption("Progress");
    ListBox list;
    // Rows 0 and 2 are marked, so the bar's maximum is 2 and "b" is skipped.
    Fill(list, {"a", "b", "c"}, {0, 2});
    QStringList seen;
    QList<float> positions;
    bool shownThroughout = true;
    float range = -1;
    RunProgressBatch(
        &progress, list,
        [&](int, const QString& name) -> Flow {
            if (caption == int(BatchCaption::ByStep) && name == "c")
                progress.SetCaption("set: " + name);
            seen.append(progress.Caption());
            positions.append(progress.ProgressBar1->Value());
            shownThroughout = shownThroughout && progress.isVisible();
            range = progress.ProgressBar1->Max();
            return stop ? Flow::Stop : Flow::Next;
        },
        BatchCaption(caption));
    QCOMPARE(seen, captions);
    QVERIFY(shownThroughout);
    QCOMPARE(range, 2.0f);
    // The bar ends at the number of rows processed: 2 for a full run, 1 when the first step stops
    // it.
    QCOMPARE(progress.ProgressBar1->Value(), stop ? 1.0f : 2.0f);
    // Even after a step changed it to "set: c", the caption is back to its preset once the run
    // returns.
    QCOMPARE(progress.windowTitle(), QString("Progress"));
    QVERIFY(!progress.isVisible());
}

void KitTest::guardHidesOnEveryWayOut()
{
    frmProgress progress;
    try {
        // The guard shows the window on construction and hides it on destruction, so leaving the
        // scope through an exception still hides it.
        const ProgressShown shown(&progress);
        QVERIFY(progress.isVisible());
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!progress.isVisible());
    // A null window is accepted and neither construction nor destruction throws.
    const ProgressShown none(nullptr); // no window: nothing to do
}

void KitTest::controlKindsAndArrays()
{
    QWidget form;
    // Name plus index and the "Label5(4)" string both reach the same widget. objectName keeps only
    // the bare name and the index goes into the "Index" property.
    const Controls controls = BuildControls(&form, Design);

    // Label5(4) and Label5(0): one name, an index each, found both ways.
    QLabel* none = controls.get<QLabel>("Label5", 4);
    QCOMPARE(none, controls.get<QLabel>("Label5(4)"));
    QCOMPARE(none->text(), QString("None"));
    QCOMPARE(none->objectName(), QString("Label5"));
    QCOMPARE(none->property("Index").toInt(), 4);
    QCOMPARE(controls.get<QLabel>("Label5", 0)->text(), QString("Additive"));
    QCOMPARE(none->parentWidget(), controls["Frame1"]);
    // The geometry check below holds only at design DPI, so that is asserted first.
    QVERIFY(testing::AtDesignDpi());
    QCOMPARE(none->geometry(), QRect(40, 24, 145, 17));

    auto* slider = controls.get<QSlider>("Slider1");
    QCOMPARE(slider->orientation(), Qt::Vertical);
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 5);
    QCOMPARE(slider->value(), 1);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 1);
    // Position 1 stands at the top: moving the handle down raises the value.
    form.show();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Down);
    QCOMPARE(slider->value(), 2);
    // End jumps to the maximum, 5, which confirms that Max reached the widget.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), 5);

    auto* list = controls.get<ListBox>("List1");
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    auto* image = controls.get<ImageBox>("Image1");
    QPixmap picture(3, 2);
    picture.fill(Qt::red);
    image->SetPicture(picture);
    // Pictures are stretched to the control's size. SetPicture with an empty pixmap clears the
    // picture.
    QVERIFY(image->hasScaledContents());
    QCOMPARE(image->Picture().size(), QSize(3, 2));
    image->SetPicture({});
    QVERIFY(image->Picture().isNull());

    auto* bar = controls.get<ToolBar>("tbToolBar");
    QCOMPARE(bar->Keys(), (QStringList{"Back", "Forward"}));
    QCOMPARE(bar->Button("Forward")->toolTip(), QString("Forward"));
    // ButtonClick carries the clicked button's key as its first argument.
    QSignalSpy clicks(bar, &ToolBar::ButtonClick);
    bar->Button("Forward")->trigger();
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toString(), QString("Forward"));

    // An explicit tab order.
    const char* const order[] = {"Command1", "List1", "Slider1"};
    // Order follows the array, not the table, where Command1 comes last.
    SetTabOrder(controls, order);
    QCOMPARE(testing::TabOrder(&form, controls["Command1"]), (QStringList{"Command1", "List1", "Slider1"}));
}

void KitTest::unknownControlsAreFaultsAtOnce()
{
    QWidget form;
    const Controls controls = BuildControls(&form, Design);
    // Each lookup fault throws std::logic_error on the spot instead of returning null.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, controls.get<QLabel>("Label6"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, controls.get<QLabel>("Label5"));        // an array needs its index
    QVERIFY_THROWS_EXCEPTION(std::logic_error, controls.get<QSlider>("List1"));       // of another kind
    const Control orphan[] = {{"Label1", Kind::Label, {0, 0, 10, 10}, "x", "Frame9"}}; // container missing
    QVERIFY_THROWS_EXCEPTION(std::logic_error, BuildControls(&form, orphan));
    const Control unmade[] = {{"Drive1", Kind::DriveList, {0, 0, 10, 10}}};          // no maker for it
    QVERIFY_THROWS_EXCEPTION(std::logic_error, BuildControls(&form, unmade));
}

void KitTest::listBoxEventsAndCurrentRow()
{
    QWidget form;
    ListBox list(&form);
    Fill(list, {"a", "b", "c"}, {});
    list.resize(100, 100);
    QCOMPARE(list.ListIndex(), -1);
    form.show();
    // Waiting for exposure makes sure item rects and mouse events map to real pixels.
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QSignalSpy downs(&list, &ListBox::MouseDown);
    QSignalSpy ups(&list, &ListBox::MouseUp);
    QSignalSpy keys(&list, &ListBox::KeyUp);
    // -2 tells "slot never ran" apart from ListIndex's -1 for no current row.
    int currentAtPress = -2;
    connect(&list, &ListBox::MouseDown, &list, [&] { currentAtPress = list.ListIndex(); });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
    QCOMPARE(downs.size(), 1);
    QCOMPARE(ups.size(), 1);
    QCOMPARE(currentAtPress, 1); // the press has made its row current
    QCOMPARE(list.ListIndex(), 1);

    // The current row moves apart from the marked rows.
    list.setFocus();
    // Ctrl+Down moves the current row to 2 but leaves the marks alone, so row 1, marked by the
    // click, stays marked and row 2 does not.
    QTest::keyClick(&list, Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(!keys.isEmpty()); // the arrow's release, then the Ctrl key's own
    QCOMPARE(keys[0][0].toInt(), int(Qt::Key_Down));
    QCOMPARE(list.ListIndex(), 2);
    QVERIFY(list.Selected(1));
    QVERIFY(!list.Selected(2));
}

void KitTest::childFrames()
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Both kinds drop maximize, keep close and come out with a fixed size (minimum equals
    // maximum). Only Fixed keeps the minimize button.
    for (ChildFrame kind : {ChildFrame::Fixed, ChildFrame::ToolWindow}) {
        auto* form = new QWidget;
        form->setFixedSize(200, 100);
        // The keeper is created per form before the form is added to the area, so its kind is
        // already in place when the frame is shown and its flags are read.
        new ChildFrameKeeper(form, kind);
        QMdiSubWindow* frame = area.addSubWindow(form);
        frame->show();
        const Qt::WindowFlags flags = frame->windowFlags();
        QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), kind == ChildFrame::Fixed);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(frame->minimumSize(), frame->maximumSize());
    }
}

// QTEST_MAIN supplies the application object the widgets need. The moc include is required because
// KitTest declares Q_OBJECT in this .cpp file.
QTEST_MAIN(KitTest)
#include "kit_test.moc"
