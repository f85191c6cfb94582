#pragma once

#include "art/tool_icons.h"
#include "forms/form_table.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>

class QListWidget;
class QPushButton;

namespace kestrava {

class DirListBox;
class DriveListBox;
class FileListBox;

// What a tool window says of itself in the shared part.
struct ToolWindowDesign {
    const char* Name;    // the form's design name
    const char* Caption;
    double ClientWidth;  // twips
    double ClientHeight; // twips
    ToolPicture Picture;
    const char* Pattern;    // File1's file pattern
    bool ExtendedSelection; // File1: several files, or one
};

// The shared part of the five tool windows: a fixed-size child window of the
// main window with a minimize box only, the source lists Drive1, Dir1, File1,
// the output lists Drive2, Dir2, and "START" (cmdconvert), with their handlers.
//
// A window derives from it, lists its controls (the common ones among them,
// as Kind::Other rows named Drive1, Dir1, File1, Drive2, Dir2, and cmdconvert
// as a Kind::Button) in one design table handed to BuildForm, implements
// cmdconvert_Click, and calls Form_Load at the end of its constructor.
class ToolWindow : public QWidget {
    Q_OBJECT

public:
    DriveListBox* Drive1 = nullptr;
    DirListBox* Dir1 = nullptr;
    FileListBox* File1 = nullptr;
    DriveListBox* Drive2 = nullptr;
    DirListBox* Dir2 = nullptr;
    QPushButton* cmdconvert = nullptr;

    QSize sizeHint() const override;

public slots:
    virtual void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void Drive2_Change();
    virtual void UpdateStartButton();
    virtual void cmdconvert_Click() = 0;

protected:
    explicit ToolWindow(const ToolWindowDesign& design);

    // Builds `table` on the window in table order (the tab order), making the
    // common controls itself and the window's own Kind::Other rows with
    // `makeOwn`, then connects the common handlers.
    Controls BuildForm(std::span<const Control> table, const ControlMaker& makeOwn = {});

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyFrameSettings();

    ToolWindowDesign design_;
    QPointer<QWidget> framedBy_;
};

// The one instance of a tool window class for the run, for
// frmMain::ShowToolWindow: empty before first use and after the user closed it.
template <class Form>
QPointer<Form>& ToolWindowInstance()
{
    static QPointer<Form> instance;
    return instance;
}

// The batch frame of the drivers that show progress: ProgressForm shown and
// drawn, the selected entries of `list` counted, the overall bar's range set
// to that count, then every entry in list order: a selected one counts as
// done, puts "Progress - " and its name as listed into the caption and runs
// `action`; after every entry, selected or not, the overall bar's position is
// the count done. At the end, also when an entry failed, the caption is
// "Progress" again and ProgressForm hidden.
//
// `action` gets the entry's row and its text. With BatchCaption::ByAction the frame
// leaves the caption to the action, which calls ShowBatchEntryCaption where
// its window wants it.
using BatchAction = std::function<void(int row, const QString& name)>;
enum class BatchCaption { BeforeAction, ByAction };
void RunProgressBatch(const QListWidget& list, const BatchAction& action,
                      BatchCaption caption = BatchCaption::BeforeAction);
void ShowBatchEntryCaption(const QString& name);

// A path as the conversion routines take it (the file system's encoding).
std::string RoutinePath(const QString& path);

} // namespace kestrava
