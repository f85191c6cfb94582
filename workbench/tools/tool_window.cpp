#include "tools/tool_window.h"

#include "controls/dir_list_box.h"
#include "controls/drive_list_box.h"
#include "controls/file_list_box.h"
#include "tools/frm_progress.h"
#include "module1.h"
#include "forms/twips.h"
#include "tools/workbench_callbacks.h"

#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

#include <exception>
#include <string_view>

namespace kestrava {
namespace {

QWidget* MakeCommonControl(const Control& control, QWidget* parent)
{
    const std::string_view name = control.Name;
    if (name == "Drive1" || name == "Drive2")
        return new DriveListBox(parent);
    if (name == "Dir1" || name == "Dir2")
        return new DirListBox(parent);
    if (name == "File1")
        return new FileListBox(parent);
    return nullptr;
}

constexpr Qt::WindowFlags FrameFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Ends a batch whichever way its entries went.
class BatchEnd {
public:
    ~BatchEnd()
    {
        if (frmProgress* progress = Module1::ProgressForm) {
            progress->SetCaption(QStringLiteral("Progress"));
            progress->HideAfterBatch();
        }
    }
};

} // namespace

ToolWindow::ToolWindow(const ToolWindowDesign& design) : design_(design)
{
    setObjectName(QString::fromUtf8(design.Name));
    setWindowTitle(QString::fromUtf8(design.Caption));
    setWindowIcon(ToolIcon(design.Picture));
    setFixedSize(TwipsToPixels(design.ClientWidth, design.ClientHeight));
    // The designed controls were measured in the classic 8-point dialog font;
    // where it is missing, a face of the same widths keeps their texts whole.
    QFont font = this->font();
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSizeF(8.25);
    setFont(font);
}

QSize ToolWindow::sizeHint() const
{
    return TwipsToPixels(design_.ClientWidth, design_.ClientHeight);
}

Controls ToolWindow::BuildForm(std::span<const Control> table, const ControlMaker& makeOwn)
{
    Controls made = BuildControls(this, table, [&makeOwn](const Control& control, QWidget* parent) {
        QWidget* widget = MakeCommonControl(control, parent);
        if (!widget && makeOwn)
            widget = makeOwn(control, parent);
        return widget;
    });
    Drive1 = made.get<DriveListBox>("Drive1");
    Dir1 = made.get<DirListBox>("Dir1");
    File1 = made.get<FileListBox>("File1");
    Drive2 = made.get<DriveListBox>("Drive2");
    Dir2 = made.get<DirListBox>("Dir2");
    cmdconvert = made.get<QPushButton>("cmdconvert");
    Q_ASSERT(Drive1 && Dir1 && File1 && Drive2 && Dir2 && cmdconvert);

    File1->SetPattern(QString::fromUtf8(design_.Pattern));
    File1->setSelectionMode(design_.ExtendedSelection ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
    // Plain windows have no default button of their own: the look is the
    // button's, Enter is handled in keyPressEvent.
    cmdconvert->setDefault(true);

    connect(Drive1, &DriveListBox::Change, this, &ToolWindow::Drive1_Change);
    connect(Dir1, &DirListBox::Change, this, &ToolWindow::Dir1_Change);
    connect(Drive2, &DriveListBox::Change, this, &ToolWindow::Drive2_Change);
    connect(cmdconvert, &QPushButton::clicked, this, &ToolWindow::cmdconvert_Click);
    return made;
}

void ToolWindow::Form_Load()
{
    UpdateStartButton();
}

void ToolWindow::Drive1_Change()
{
    Dir1->SetPath(Drive1->Drive());
}

void ToolWindow::Dir1_Change()
{
    File1->SetPath(Dir1->Path());
    UpdateStartButton();
}

void ToolWindow::Drive2_Change()
{
    Dir2->SetPath(Drive2->Drive());
}

void ToolWindow::UpdateStartButton()
{
    cmdconvert->setEnabled(File1->ListCount() >= 1);
}

bool ToolWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        ApplyFrameSettings();
    return handled;
}

// The child window that the main window puts around the form takes the
// design's border: fixed size, minimize box but no maximize box.
void ToolWindow::ApplyFrameSettings()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame)
        return;
    if (framedBy_ != frame) {
        framedBy_ = frame;
        frame->setWindowFlags(FrameFlags);
        frame->setWindowIcon(windowIcon());
    }
    if (!frame->isMinimized()) {
        // Arranging the child windows moves this one but cannot resize it.
        const QSize size = frame->sizeHint();
        if (frame->minimumSize() != size || frame->maximumSize() != size)
            frame->setFixedSize(size);
    }
}

void ToolWindow::keyPressEvent(QKeyEvent* event)
{
    // "START" is the window's default button: Enter presses it wherever the
    // focus is, unless the focused control used the key itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdconvert &&
        cmdconvert->isEnabled()) {
        event->accept();
        cmdconvert->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShowBatchEntryCaption(const QString& name)
{
    if (frmProgress* progress = Module1::ProgressForm)
        progress->SetCaption(QStringLiteral("Progress - ") + name);
}

void RunProgressBatch(const QListWidget& list, const BatchAction& action, BatchCaption caption)
{
    frmProgress* progress = Module1::ProgressForm;
    const BatchEnd end;
    if (progress)
        progress->ShowForBatch();

    const int entries = list.count();
    int selected = 0;
    for (int row = 0; row < entries; ++row) {
        if (list.item(row)->isSelected())
            ++selected;
    }
    if (progress)
        progress->SetOverallRange(selected);

    int done = 0;
    for (int row = 0; row < entries; ++row) {
        const QListWidgetItem* entry = list.item(row);
        if (entry && entry->isSelected()) {
            ++done;
            const QString name = entry->text();
            if (caption == BatchCaption::BeforeAction)
                ShowBatchEntryCaption(name);
            try {
                action(row, name);
            } catch (const std::exception& failure) {
                // The routines report their own failures; anything else that
                // goes wrong with one entry is told, and the batch goes on.
                WorkbenchCallbacks callbacks;
                callbacks.ShowMessage("Cannot process \"" + name.toStdString() + "\": " + failure.what());
            }
        }
        if (progress)
            progress->SetOverallPosition(done);
    }
}

std::string RoutinePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace kestrava
