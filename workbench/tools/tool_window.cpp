#include "tools/tool_window.h"

#include "controls/dir_list_box.h"
#include "controls/drive_list_box.h"
#include "controls/file_list_box.h"
#include "forms/design_font.h"
#include "forms/twips.h"
#include "tools/child_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace kestrava {
namespace {

QWidget* MakeCommonControl(const Control& control, QWidget* parent)
{
    switch (control.Type) {
    case Kind::DriveList:
        return new DriveListBox(parent);
    case Kind::FolderList:
        return new DirListBox(parent);
    case Kind::FileList:
        return new FileListBox(parent);
    default:
        return nullptr;
    }
}

} // namespace

ToolWindow::ToolWindow(const ToolWindowDesign& design) : design_(design)
{
    setObjectName(QString::fromUtf8(design.Name));
    setWindowTitle(QString::fromUtf8(design.Caption));
    setWindowIcon(ToolIcon(design.Picture));
    setFixedSize(TwipsToPixels(design.ClientWidth, design.ClientHeight));
    UseDesignFont(*this);
    new ChildFrameKeeper(this, ChildFrame::Fixed);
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
    SetTabOrder(made, design_.TabOrder);

    File1->SetPattern(QString::fromUtf8(design_.Pattern));
    File1->setSelectionMode(design_.ExtendedSelection ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
    // Plain windows have no default button of their own: the look is the
    // button's, Enter is handled in keyPressEvent. Any other command button
    // takes Enter itself while it has the focus, as in a dialog (Qt's
    // auto-default buttons), and then wears the default look instead of START.
    cmdconvert->setDefault(true);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button != cmdconvert)
            button->setAutoDefault(true);
    }
    // The focus also moves while the window is being taken down.
    const QPointer<QPushButton> start(cmdconvert);
    connect(qApp, &QApplication::focusChanged, this, [this, start](QWidget*, QWidget* now) {
        auto* button = qobject_cast<QPushButton*>(now);
        if (start)
            start->setDefault(!(button && button != start && isAncestorOf(button)));
    });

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

void ToolWindow::keyPressEvent(QKeyEvent* event)
{
    // "START" is the window's default button: Enter presses it wherever the
    // focus is, unless the focused control used the key itself (a folder list
    // opens its entry, a command button presses itself).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdconvert &&
        cmdconvert->isEnabled()) {
        event->accept();
        cmdconvert->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kestrava
