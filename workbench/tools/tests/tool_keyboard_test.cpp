// Enter in a tool window, inside the real main window: a command button that
// has the focus presses itself; anywhere else Enter presses "START", the
// window's default button.
#include "tools/tests/tool_window_fixture.h"
#include "tools/tests/volume_builder.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "tools/frm_image_preview.h"
#include "tools/frm_volextract.h"
#include "widgets/list_box.h"

#include <QCheckBox>
#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kestrava;
using namespace kestrava::testing;

// Runs Enter against each control of the extractor. The expected effects are checked on the files,
// the list, the preview toggle and the zoom.
class ToolKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // The workbench is started once for every row. The folders, the answerer and the window are
    // rebuilt in init and cleanup.
    void initTestCase() { StartWorkbench(); }
    void cleanupTestCase() { EndWorkbench(); }
    void init();
    void cleanup();

    void enterInTheExtractor_data();
    void enterInTheExtractor();

private:
    // tree_ and messages_ belong to one row. window_ points to the extractor but does not own it.
    std::unique_ptr<FolderTree> tree_;
    std::unique_ptr<MessageAnswerer> messages_;
    frmvolextract* window_ = nullptr;
};

void ToolKeyboardTest::init()
{
    tree_ = std::make_unique<FolderTree>(QStringList{"A/game", "B/out"}, "A/game");
    QVERIFY(tree_->IsValid());
    const ByteVector text{'o', 'n', 'e'};
    // The volume holds two members with the same three bytes.
    QVERIFY(WriteBytes(tree_->A("game/two.vol"), VolumeBytes({{"first.txt", text}, {"second.txt", text}})));
    // The answerer exists before the window opens, so any message box that opens is answered at
    // once.
    messages_ = std::make_unique<MessageAnswerer>();
    window_ = OpenTool<frmvolextract>(&frmMain::mnuToolsvolextract_Click);
    QVERIFY(window_);
    // Output goes to B/out. File1's selection is acted on as if clicked, after which List1 is
    // expected to hold first.txt for selection.
    window_->Dir2->SetPath(tree_->B("out"));
    Select(*window_->File1, {"two.vol"});
    window_->File1_MouseDown(Qt::LeftButton, {}, 0, 0);
    Select(*window_->List1, {"first.txt"});
    // The focus is the active window's; the last batch's progress window took it.
    Module1::MainForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Module1::MainForm));
}

void ToolKeyboardTest::cleanup()
{
    CloseTool<frmvolextract>();
    // Closes any preview a row opened. The deferred deletes run at once, so the next row starts
    // without the window.
    if (QPointer<frmImagePreview> preview = ToolWindowInstance<frmImagePreview>()) {
        preview->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    window_ = nullptr;
    // Resetting the answerer restores the previous hook. Resetting the tree restores the current
    // folder and the drive source.
    messages_.reset();
    tree_.reset();
}

void ToolKeyboardTest::enterInTheExtractor_data()
{
    QTest::addColumn<QString>("focus");   // the control's design name
    QTest::addColumn<bool>("extracted");  // "START" was pressed
    QTest::addColumn<QString>("toggle");  // the preview toggle's caption afterwards
    QTest::addColumn<int>("zoom");
    const QString off = frmvolextract::PreviewOff;
    // Command1 switches the preview on, which changes its caption. X2 to X4 set the zoom. START,
    // List1 and Check1 all reach START. Dir2 handles Enter itself.
    QTest::newRow("Image Preview: OFF") << "Command1" << false << frmvolextract::PreviewOn << 1;
    QTest::newRow("X2") << "Command2" << false << off << 2;
    QTest::newRow("X3") << "Command3" << false << off << 3;
    QTest::newRow("X4") << "Command4" << false << off << 4;
    QTest::newRow("START") << "cmdconvert" << true << off << 1;
    QTest::newRow("member list") << "List1" << true << off << 1;
    QTest::newRow("Mark All Files check box") << "Check1" << true << off << 1;
    QTest::newRow("output folder list: opens its entry") << "Dir2" << false << off << 1;
}

void ToolKeyboardTest::enterInTheExtractor()
{
    QFETCH(QString, focus);
    QFETCH(bool, extracted);
    QFETCH(QString, toggle);
    QFETCH(int, zoom);
    auto* control = window_->findChild<QWidget*>(focus);
    QVERIFY(control);
    // The check box state is saved to show that Enter pressed START without toggling the check
    // box.
    const bool checked = window_->Check1->isChecked();
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    // A focused command button wears the default look instead of "START".
    const bool otherButton = qobject_cast<QPushButton*>(control) && control != window_->cmdconvert;
    QCOMPARE(window_->cmdconvert->isDefault(), !otherButton);

    QTest::keyClick(control, Qt::Key_Return);

    QCOMPARE(QFile::exists(tree_->B("out/first.txt")), extracted);
    // An extraction clears the selection; otherwise row 0 stays selected.
    QCOMPARE(SelectedRows(*window_->List1), extracted ? QList<int>{} : QList<int>{0});
    QCOMPARE(window_->Command1->text(), toggle);
    QCOMPARE(window_->Zoom, zoom);
    QCOMPARE(window_->Check1->isChecked(), checked);
    QVERIFY(messages_->shown.isEmpty());
    // Moving the focus to a control that is not a button gives the default look back to START.
    window_->List1->setFocus();
    QVERIFY(window_->cmdconvert->isDefault());
}

// Needs a full QApplication because the test uses real windows and focus.
QTEST_MAIN(ToolKeyboardTest)
#include "tool_keyboard_test.moc"
