// The progress window, the workbench's callbacks and the palette chooser.
#include "module1.h"
#include "tests/test_support.h"
#include "tools/frm_progress.h"
#include "tools/palette_chooser.h"
#include "tools/workbench_callbacks.h"
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <memory>
#include <utility>

using namespace kestrava;
using namespace kestrava::testing;

namespace {

// Bar 1's Min, Max and Value, then bar 2's, in the order the data rows list them. So Bars{0, 4, 1,
// 0, 201, 200} means bar 1 at 1 of 0..4 and bar 2 at 200 of 0..201.
struct Bars {
    float Min1, Max1, Value1, Min2, Max2, Value2;
};

// The pacer's clock in these tests: it moves only when a test moves it.
qint64 now = 1'000'000'000'000;

// Handed to FramePacer::SetClock in init, so every time the pacer reads is the value of now.
qint64 Now()
{
    return now;
}

Bars Read(const frmProgress& form)
{
    return {form.ProgressBar1->Min(), form.ProgressBar1->Max(), form.ProgressBar1->Value(),
            form.ProgressBar2->Min(), form.ProgressBar2->Max(), form.ProgressBar2->Value()};
}

// Looks at the screen once, when an event of `type` reaches a watched object
// that `watch` picks.
class LookOnEvent : public QObject {
public:
    LookOnEvent(QEvent::Type type, std::function<bool(QObject*)> watch, std::function<void()> look)
        : type_(type), watch_(std::move(watch)), look_(std::move(look))
    {
    }
    bool seen = false;

protected:
    // Always returns false, so the event still reaches its target. seen keeps look from running
    // more than once.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_ && !seen && watch_(watched)) {
            seen = true;
            look_();
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<bool(QObject*)> watch_;
    std::function<void()> look_;
};

} // namespace

// Registers Bars so that it can be a QTest data column.
Q_DECLARE_METATYPE(Bars)

class ProgressCallbacksTest : public QObject {
    Q_OBJECT
private:
    // A fresh window for each test. progress_ owns it, and Module1::ProgressForm only points at
    // it; cleanup clears the pointer before the reset, so it never refers to a destroyed window.
    std::unique_ptr<frmProgress> progress_;
    // One WorkbenchCallbacks object serves every test; its effects are read from progress_'s bars
    // and title.
    WorkbenchCallbacks callbacks_;

private slots:
    void init()
    {
        // From here on the pacer reads the fake clock; cleanup hands it null again.
        FramePacer::SetClock(Now);
        progress_ = std::make_unique<frmProgress>();
        // Shown and at once hidden, as Module1::Main does, so the window has its native window and
        // windowHandle() while it stays hidden.
        progress_->show();
        progress_->hide();
        Module1::ProgressForm = progress_.get();
    }
    void cleanup()
    {
        Module1::ProgressForm = nullptr;
        progress_.reset();
        FramePacer::SetClock(nullptr);
    }

    void designAndStartingState()
    {
        QCOMPARE(progress_->objectName(), QStringLiteral("frmProgress"));
        QCOMPARE(progress_->windowTitle(), QStringLiteral("Progress"));
        QVERIFY(progress_->isHidden());
        QCOMPARE(progress_->size(), QSize(534, 58)); // 8010 x 870 twips
        QCOMPARE(progress_->ProgressBar1->objectName(), QStringLiteral("ProgressBar1"));
        QCOMPARE(progress_->ProgressBar1->geometry(), QRect(7, 7, 519, 15));
        QCOMPARE(progress_->ProgressBar2->geometry(), QRect(7, 35, 519, 15));
        QCOMPARE(progress_->parentWidget(), nullptr);
        const Bars bars = Read(*progress_);
        QCOMPARE(bars.Min1, 0.0f);
        QCOMPARE(bars.Max1, 100.0f);
        QCOMPARE(bars.Value1, 0.0f);
        QCOMPARE(bars.Max2, 100.0f);
        QCOMPARE(bars.Value2, 0.0f);
        // Centred on the screen when first shown.
        const QRect screen = QApplication::primaryScreen()->geometry();
        // Centred on the screen: on a 1920 x 1080 screen, (1920 − 534) / 2 = 693 and (1080 − 58) /
        // 2 = 511.
        QCOMPARE(progress_->pos(), QPoint((screen.width() - 534) / 2, (screen.height() - 58) / 2));
        // The bars keep their place whatever the frame's size.
        progress_->resize(900, 300);
        QCOMPARE(progress_->ProgressBar2->geometry(), QRect(7, 35, 519, 15));
    }

    void callbacksDriveTheBars_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<Bars>("bars");
        // r = ResetRowProgress, R d t = ReportRowProgress, e = ResetEntryProgress, E d t = ReportEntryProgress
        QTest::newRow("an image 200 rows high") << "r R0,200 R1,200 R2,200 R200,200" << Bars{0, 100, 0, 0, 200, 200};
        // E1,4 sets bar 1 to 1 of 0..4, and the last R sets bar 2 to 200 of 0..201.
        QTest::newRow("an array image of 200 rows") << "e r E0,4 R0,201 R200,201 E1,4"
                                                    << Bars{0, 4, 1, 0, 201, 200};
        // r sets the value back to 0 but keeps the 0..9 range that R7,9 set.
        QTest::newRow("reset keeps the range") << "R7,9 r" << Bars{0, 100, 0, 0, 9, 0};
        QTest::newRow("entries to the end") << "e E0,3 E1,3 E2,3 E3,3" << Bars{0, 3, 3, 0, 100, 0};
        // A total of zero gives a maximum of 0, and FilledWidth gives no fill for an empty range.
        QTest::newRow("empty range") << "e E0,0" << Bars{0, 0, 0, 0, 100, 0};
        // The value is stored as 300 although it lies past 200. The fill is clamped to the bar's
        // width, which the test's last two checks cover.
        QTest::newRow("position beyond the range") << "R300,200" << Bars{0, 100, 0, 0, 200, 300};
    }
    void callbacksDriveTheBars()
    {
        QFETCH(QString, calls);
        QFETCH(Bars, bars);
        progress_->ShowForBatch();
        // Each call is a letter followed by an optional done,total. For r and e the numbers are
        // missing: value() gives empty strings, and toInt turns them into 0.
        for (const QString& call : calls.split(' ')) {
            const QStringList numbers = call.mid(1).split(',');
            const int done = numbers.value(0).toInt();
            const int total = numbers.value(1).toInt();
            switch (call.at(0).toLatin1()) {
            case 'r': callbacks_.ResetRowProgress(); break;
            case 'R': callbacks_.ReportRowProgress(done, total); break;
            case 'e': callbacks_.ResetEntryProgress(); break;
            case 'E': callbacks_.ReportEntryProgress(done, total); break;
            }
        }
        const Bars seen = Read(*progress_);
        QCOMPARE(seen.Min1, bars.Min1);
        QCOMPARE(seen.Max1, bars.Max1);
        QCOMPARE(seen.Value1, bars.Value1);
        QCOMPARE(seen.Min2, bars.Min2);
        QCOMPARE(seen.Max2, bars.Max2);
        QCOMPARE(seen.Value2, bars.Value2);
        // Whatever the values, the fill lies between 0 and the bar's width.
        QVERIFY(progress_->ProgressBar2->FilledWidth() >= 0);
        QVERIFY(progress_->ProgressBar2->FilledWidth() <= progress_->ProgressBar2->width());
    }

    // Showing the window draws all of it, the bars as they stand.
    void shownWindowIsDrawnWhole()
    {
        // These changes and the caption are set before the showing, so ShowForBatch itself must
        // draw them.
        callbacks_.ReportRowProgress(30, 100);
        callbacks_.ReportEntryProgress(2, 4);
        progress_->SetCaption(QStringLiteral("Progress - A.BMP"));
        progress_->ShowForBatch();
        QVERIFY(ShownAsItStands(*progress_->ProgressBar1));
        QVERIFY(ShownAsItStands(*progress_->ProgressBar2));
        QCOMPARE(progress_->windowHandle()->title(), QStringLiteral("Progress - A.BMP"));
    }

    // Qt takes "[*]" in a window title for the modified marker; a file's
    // name shows as it is all the same, set while hidden or while shown.
    void captionShowsTheNameAsItIs_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("one marker") << QStringLiteral("Progress - a[*]118.bmp");
        QTest::newRow("two in a row") << QStringLiteral("Progress - [*][*].bmp");
        QTest::newRow("three, apart") << QStringLiteral("Progress - [*]x[*][*]");
        QTest::newRow("inside brackets") << QStringLiteral("Progress - [[*]*].bmp");
        QTest::newRow("none") << QStringLiteral("Progress - [*.bmp");
    }
    void captionShowsTheNameAsItIs()
    {
        QFETCH(QString, caption);
        progress_->SetCaption(caption);
        progress_->ShowForBatch();
        QCOMPARE(progress_->windowHandle()->title(), caption);
        QCOMPARE(progress_->Caption(), caption);

        // This second part changes the caption while the window is shown. After a full frame, the
        // next SetCaption is drawn at once, with no event processing.
        progress_->SetCaption(QStringLiteral("Progress"));
        now += progress_->Pacer()->FrameNanoseconds();
        progress_->SetCaption(caption);
        QCOMPARE(progress_->windowHandle()->title(), caption);
        // Hiding keeps the title that was set while shown.
        progress_->HideAfterBatch();
        QCOMPARE(progress_->windowHandle()->title(), caption);
    }

    // No window loop runs: a change is drawn at once when the window was last
    // drawn a frame ago or more, and otherwise waits for the next change after
    // that frame, which draws all that waited.
    void changesReachTheScreenWithinAFrame()
    {
        progress_->ShowForBatch();
        ProgressBar& rows = *progress_->ProgressBar2;
        const FramePacer& pacer = *progress_->Pacer();
        const qint64 frame = pacer.FrameNanoseconds();
        now += frame - 1; // a nanosecond short of a frame since the showing: the bar and the caption wait
        callbacks_.ReportRowProgress(1000, 5000);
        progress_->SetCaption(QStringLiteral("Progress - C.BMP"));
        QVERIFY(!ShownAsItStands(rows));
        QCOMPARE(progress_->windowHandle()->title(), QStringLiteral("Progress"));
        const int drawsBefore = pacer.Draws();
        now += 1; // a frame: the next change draws all of it
        callbacks_.ReportRowProgress(2500, 5000);
        QVERIFY(ShownAsItStands(rows));
        QCOMPARE(progress_->windowHandle()->title(), QStringLiteral("Progress - C.BMP"));
        // The waiting bar and the caption go out together in one drawing, counted once.
        QCOMPARE(pacer.Draws(), drawsBefore + 1);

        // Rows a little longer than a fiftieth of a frame, so that a frame
        // holds several changes of the bar: each row is on the screen before
        // its call returns when the last drawing was a frame ago or more, and
        // only then is anything drawn.
        qint64 drawnAt = now;
        int draws = pacer.Draws();
        int waited = 0;
        for (int row = 0; row <= 5000; ++row) {
            // Each step is frame/50 plus 1 to 7 nanoseconds, so a frame holds fewer than 50
            // changes before one is due.
            now += frame / 50 + 1 + row % 7;
            // due is worked out from the last drawing before the call, by the rule in the comment
            // above.
            const bool due = now - drawnAt >= frame;
            callbacks_.ReportRowProgress(row, 5000);
            if (pacer.Draws() != draws) {
                // A drawing may come only when due, and it must add exactly one to the count;
                // drawnAt then restarts the frame.
                QVERIFY2(due, qPrintable(QString("row %1 drawn within a frame").arg(row)));
                QCOMPARE(pacer.Draws(), draws + 1);
                draws = pacer.Draws();
                drawnAt = now;
            }
            if (ShownAsItStands(rows))
                continue;
            ++waited;
            // A row not yet on the screen must not be due. The later check that waited > 0 shows
            // the loop did reach the waiting case.
            QVERIFY2(!due, qPrintable(QString("row %1 waited past a frame").arg(row)));
        }
        QVERIFY(waited > 0);

        // A change within the filled pixels draws nothing.
        now += frame;
        // On the 519-pixel bar, 2501 of 5000 fills round(0.5002 × 519) = 260 pixels, and 2502 of
        // 5000 rounds to the same 260. So the second call changes no pixel, and RedrawIfChanged
        // neither paints nor draws.
        callbacks_.ReportRowProgress(2501, 5000);
        QVERIFY(ShownAsItStands(rows));
        draws = pacer.Draws();
        const int paints = rows.PaintCount();
        now += frame;
        callbacks_.ReportRowProgress(2502, 5000);
        QCOMPARE(rows.PaintCount(), paints);
        QCOMPARE(pacer.Draws(), draws);

        // A change undone before the window is drawn draws nothing of it.
        progress_->SetCaption(QStringLiteral("Progress - D.BMP")); // a frame has passed: drawn
        QCOMPARE(pacer.Draws(), draws + 1);
        // 4000 of 5000 would fill 415 pixels. Returning to 2502 restores the 260 already painted,
        // so the drawing for E.BMP finds nothing new on the bar.
        callbacks_.ReportRowProgress(4000, 5000); // waits
        callbacks_.ReportRowProgress(2502, 5000); // as on the screen again
        now += frame;
        progress_->SetCaption(QStringLiteral("Progress - E.BMP")); // drawn, with what waited
        QCOMPARE(pacer.Draws(), draws + 2);
        QCOMPARE(progress_->windowHandle()->title(), QStringLiteral("Progress - E.BMP"));
        QCOMPARE(rows.PaintCount(), paints);
        QVERIFY(ShownAsItStands(rows));

        // What waits when a window loop runs is drawn by it.
        now += frame;
        callbacks_.ReportRowProgress(4000, 5000); // a frame has passed: drawn
        QVERIFY(ShownAsItStands(rows));
        callbacks_.ReportRowProgress(4100, 5000); // waits
        QVERIFY(!ShownAsItStands(rows));
        // Processing events draws what waited, with no further change.
        QCoreApplication::processEvents();
        QVERIFY(ShownAsItStands(rows));
    }

    // Where the batch pauses for the user and when the window hides, the
    // screen shows the latest state, also of a change made a moment after the
    // last drawing.
    void latestStateOnScreenWhereItMatters_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("message box") << "message";
        QTest::newRow("replace question") << "question";
        QTest::newRow("palette chooser") << "chooser";
        QTest::newRow("window hides") << "hide";
    }
    void latestStateOnScreenWhereItMatters()
    {
        QFETCH(QString, where);
        // A window system that takes the pixels away before the hide event
        // leaves nothing to look at then.
        if (where == "hide" && QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("the window's pixels are gone by its hide event");
        progress_->ShowForBatch();
        // Bar 1 gets a range of 3, so both bars have something to show when looked at.
        progress_->SetOverallRange(3);
        callbacks_.ResetRowProgress();
        callbacks_.ReportRowProgress(0, 200);
        callbacks_.ReportRowProgress(137, 200);
        progress_->SetCaption(QStringLiteral("Progress - B.BMP"));
        QVERIFY(!ShownAsItStands(*progress_->ProgressBar2)); // less than a frame after the showing: waits

        bool shown = false;
        auto look = [&] {
            shown = ShownAsItStands(*progress_->ProgressBar1) && ShownAsItStands(*progress_->ProgressBar2) &&
                    progress_->windowHandle()->title() == QStringLiteral("Progress - B.BMP");
        };
        // The hook stands in for the message boxes. It looks at the screen at the moment a box
        // would show, and answers Yes to a Yes/No question and OK otherwise; the previous hook is
        // put back at the end.
        const MessageHook previous = SetMessageHook([&](const MessageRequest& request) {
            look();
            return request.Buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        });
        if (where == "message") {
            callbacks_.ShowMessage("This is not a valid Rorazor Erivud file");
        } else if (where == "question") {
            QVERIFY(callbacks_.ConfirmReplace("PAL file exists. Do you wish to replace it?"));
        } else if (where == "chooser") {
            // As the chooser shows, before its window loop runs.
            LookOnEvent check(QEvent::Show, [](QObject* watched) { return qobject_cast<Dialog*>(watched); }, look);
            qApp->installEventFilter(&check);
            auto answered = WhenModal([](QWidget* modal) { qobject_cast<Dialog*>(modal)->OKButton->click(); });
            callbacks_.ChooseWorldPalette();
            qApp->removeEventFilter(&check);
            QVERIFY(*answered);
            QVERIFY(check.seen);
        } else {
            // Looks at the window on its own Hide event, the last moment its pixels can be seen.
            LookOnEvent check(QEvent::Hide, [](QObject*) { return true; }, look);
            progress_->installEventFilter(&check);
            progress_->HideAfterBatch();
            progress_->removeEventFilter(&check);
            QVERIFY(check.seen);
        }
        SetMessageHook(previous);
        QVERIFY(shown);
    }

    void theHiddenWindowsBarsMoveWithoutShowing()
    {
        // The window is still hidden from init; the bar takes the value while its paint count
        // stays the same.
        const int paints = progress_->ProgressBar2->PaintCount();
        callbacks_.ResetRowProgress();
        callbacks_.ReportRowProgress(10, 20);
        QVERIFY(progress_->isHidden());
        QCOMPARE(progress_->ProgressBar2->Value(), 10.0f);
        QCOMPARE(progress_->ProgressBar2->PaintCount(), paints);
    }

    void batchOperations()
    {
        progress_->ShowForBatch();
        QVERIFY(progress_->isVisible());
        progress_->SetOverallRange(3);
        progress_->SetCaption(QStringLiteral("Progress - A.BMP"));
        // Bar 1 ends at 3 of 3, and keeps that through HideAfterBatch and the next ShowForBatch.
        progress_->SetOverallPosition(3);
        progress_->SetCaption(QStringLiteral("Progress"));
        progress_->HideAfterBatch();
        QVERIFY(progress_->isHidden());
        QCOMPARE(progress_->ProgressBar1->Max(), 3.0f);
        QCOMPARE(progress_->ProgressBar1->Value(), 3.0f);
        // The next batch shows the bars as the last one left them.
        progress_->ShowForBatch();
        QCOMPARE(progress_->ProgressBar1->Value(), 3.0f);
        // The close box only hides it; it still works afterwards.
        progress_->close();
        QVERIFY(progress_->isHidden());
        progress_->ShowForBatch();
        QVERIFY(progress_->isVisible());
    }

    void showMessage()
    {
        QString title, text;
        int buttons = 0;
        QMessageBox::Icon icon = QMessageBox::Warning;
        auto answered = WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Counts every button the box carries; one means only OK.
            buttons = static_cast<int>(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        });
        callbacks_.ShowMessage("This is not a valid Rorazor Erivud file");
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Kestrava"));
        QCOMPARE(text, QStringLiteral("This is not a valid Rorazor Erivud file"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
    }

    void confirmReplace_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("result");
        // Only Yes counts as replacing; No, the close box and Esc all give false.
        QTest::newRow("Yes") << "yes" << true;
        QTest::newRow("No") << "no" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("Esc") << "escape" << false;
    }
    void confirmReplace()
    {
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QString title;
        QMessageBox::Icon icon = QMessageBox::Warning;
        auto answered = WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            // The box offers exactly two buttons, Yes and No.
            QCOMPARE(box->buttons().size(), 2);
            if (answer == "yes")
                box->button(QMessageBox::Yes)->click();
            else if (answer == "no")
                box->button(QMessageBox::No)->click();
            else if (answer == "close")
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(callbacks_.ConfirmReplace("PAL file exists. Do you wish to replace it?"), result);
        QVERIFY(*answered);
        QCOMPARE(title, QStringLiteral("Kestrava"));
        QCOMPARE(icon, QMessageBox::NoIcon);
    }

    void chooser_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("result");
        // pick is a list entry, typed replaces the edit's text, and press says how the dialog is
        // left. Every way out but OK gives back "Grey".
        QTest::newRow("OK unchanged") << "" << "" << "OK" << "Grey";
        QTest::newRow("mudWorld and OK") << "mudWorld" << "" << "OK" << "mudWorld";
        QTest::newRow("IceWorld and Cancel") << "IceWorld" << "" << "Cancel" << "Grey";
        QTest::newRow("close box") << "LushWorld" << "" << "close" << "Grey";
        // The typed name comes back with its spaces, and a cleared edit gives back an empty name.
        QTest::newRow("typed name kept as typed") << "" << " Volcano world " << "OK" << " Volcano world ";
        QTest::newRow("empty name") << "" << "" << "clear+OK" << "";
        // Return on a focused button presses that button, since neither button is the default.
        QTest::newRow("Enter on the focused OK") << "DesertWorld" << "" << "Enter OK" << "DesertWorld";
        QTest::newRow("Enter on the focused Cancel") << "DesertWorld" << "" << "Enter Cancel" << "Grey";
    }
    void chooser()
    {
        QFETCH(QString, pick);
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(QString, result);
        auto answered = WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<Dialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->Combo1->currentText(), QStringLiteral("Grey")); // every showing starts here
            if (!pick.isEmpty())
                dialog->Combo1->setCurrentIndex(dialog->Combo1->findText(pick));
            if (!typed.isEmpty()) {
                // The edit is cleared first, so the typed keys replace "Grey" instead of adding to
                // it.
                dialog->Combo1->lineEdit()->clear();
                QTest::keyClicks(dialog->Combo1->lineEdit(), typed);
            }
            if (press == "OK")
                dialog->OKButton->click();
            else if (press == "Cancel")
                dialog->CancelButton->click();
            else if (press == "close")
                dialog->close();
            else if (press == "clear+OK") {
                dialog->Combo1->lineEdit()->clear();
                dialog->OKButton->click();
            } else {
                QPushButton* focused = press == "Enter OK" ? dialog->OKButton : dialog->CancelButton;
                focused->setFocus();
                QTest::keyClick(focused, Qt::Key_Return);
            }
        });
        QCOMPARE(QString::fromStdString(callbacks_.ChooseWorldPalette()), result);
        QVERIFY(*answered);
    }

    void chooserDesign()
    {
        QStringList names;
        bool escapeAndEnterDoNothing = false;
        auto answered = WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<Dialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Pal"));
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            QCOMPARE(dialog->parentWidget(), nullptr);
            QCOMPARE(dialog->geometry(), QRect(184, 250, 402, 74)); // client area 2760, 3750; 6030 x 1110
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
            QCOMPARE(dialog->focusWidget(), dialog->OKButton);
            QVERIFY(!dialog->OKButton->isDefault() && !dialog->CancelButton->isDefault());
            QCOMPARE(dialog->OKButton->text(), QStringLiteral("OK"));
            QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Cancel"));
            QCOMPARE(dialog->Combo1->parentWidget()->objectName(), QStringLiteral("Frame1"));
            for (int i = 0; i < dialog->Combo1->count(); ++i)
                names << dialog->Combo1->itemText(i);
            dialog->Combo1->setFocus();
            // Return in the editable combo and Esc on the dialog must neither close it nor add an
            // item, so it must still be visible with its 7 names.
            QTest::keyClick(dialog->Combo1, Qt::Key_Return);
            QTest::keyClick(dialog, Qt::Key_Escape);
            escapeAndEnterDoNothing = dialog->isVisible() && dialog->Combo1->count() == 7;
            dialog->OKButton->click();
        });
        callbacks_.ChooseWorldPalette();
        QVERIFY(*answered);
        QCOMPARE(names, QStringList({"AlienWorld", "DesertWorld", "IceWorld", "LushWorld", "MarsWorld", "mudWorld",
                                     "Grey"}));
        QVERIFY(escapeAndEnterDoNothing);
    }
};

// QTEST_MAIN creates a full QApplication, which the progress window and the dialogs need.
QTEST_MAIN(ProgressCallbacksTest)
#include "progress_callbacks_test.moc"
