#pragma once

#include "art/tool_icons.h"
#include "base/file_paths.h"
#include "tools/batch.h"
#include "tools/progress_form.h"
#include "widgets/form_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <span>
#include <string>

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
    // The keyboard order, where it differs from the table's order.
    std::span<const char* const> TabOrder = {};
};

// The shared part of the five tool windows: a fixed-size child window of the
// main window with a minimize box only, the source lists Drive1, Dir1, File1,
// the output lists Drive2, Dir2, and "START" (cmdconvert), with their handlers.
//
// A window derives from it, lists its controls (the common ones among them, as
// Kind::DriveList, FolderList and FileList rows and cmdconvert as a
// Kind::Button) in one design table handed to BuildForm, and implements
// cmdconvert_Click. The main window runs Form_Load once it has created it.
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

    // Builds `table` on the window in table order, making the common controls
    // itself and any Kind::Other rows with `makeOwn`, sets the keyboard order
    // of the design, then connects the common handlers.
    Controls BuildForm(std::span<const Control> table, const ControlMaker& makeOwn = {});

    void keyPressEvent(QKeyEvent* event) override;

private:
    ToolWindowDesign design_;
};

// The one instance of a tool window class for the run, for
// frmMain::ShowToolWindow: empty before first use and after the user closed it.
template <class Form>
QPointer<Form>& ToolWindowInstance()
{
    static QPointer<Form> instance;
    return instance;
}

} // namespace kestrava
