/*
 * Converts the selected image files of the source folder into bitmaps with the same names in the
 * output folder. The window allows several files to be selected, and Check1 with its label acts as
 * a select-all switch over File1: ticking selects every file, unticking clears them, and a mouse
 * press in the list unticks it. ConvertSelectedFiles runs ConvertPbmpToBmp on each selected file
 * inside a progress batch.
 */
#include "tools/frm_pbmp2bmp.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "formats/conversions.h"
#include "tools/app_paths.h"
#include "tools/workbench_callbacks.h"

#include <QCheckBox>
#include <QLabel>

namespace kestrava {
namespace {

const ToolWindowDesign Window = {
    .Name = "frmpbmp2bmp",
    .Caption = "PBMP -> BMP Conversion",
    .ClientWidth = 9975,
    .ClientHeight = 6915,
    .Picture = ToolPicture::Images,
    .Pattern = "*.BMP",
    .ExtendedSelection = true,
};

// In tab order: Drive1, Dir1, File1, Drive2, Dir2, Check1, cmdconvert.
const Control Design[] = {
    {"Frame3", Kind::Frame, {120, 0, 3135, 735}},
    {"Drive1", Kind::DriveList, {240, 240, 2895, 315}},
    {"Frame2", Kind::Frame, {120, 840, 3135, 5895}},
    {"Dir1", Kind::FolderList, {240, 1080, 2895, 5490}},
    {"Frame4", Kind::Frame, {3360, 0, 3255, 735}},
    {"Label4", Kind::Label, {3480, 240, 3015, 375}, "Files to Convert", nullptr, HeadingLook},
    {"Frame1", Kind::Frame, {3360, 840, 3255, 5895}},
    {"File1", Kind::FileList, {3480, 1080, 3015, 5550}},
    {"Frame5", Kind::Frame, {6720, 0, 3135, 735}},
    {"Drive2", Kind::DriveList, {6840, 240, 2895, 315}},
    {"Frame6", Kind::Frame, {6720, 840, 3135, 4425}},
    {"Dir2", Kind::FolderList, {6840, 1080, 2895, 3915}},
    {"Frame7", Kind::Frame, {6720, 5250, 1695, 615}},
    {"Check1", Kind::CheckBox, {6960, 5490, 255, 255}},
    {"Label1", Kind::Label, {7320, 5490, 975, 255}, "Mark All Files"},
    {"Frame9", Kind::Frame, {6720, 5880, 1695, 855}},
    {"cmdconvert", Kind::Button, {6930, 6090, 1320, 525}, "START", nullptr, StartButtonLook},
    {"Frame10", Kind::Frame, {8520, 5265, 1335, 1485}},
};

} // namespace

frmpbmp2bmp::frmpbmp2bmp() : ToolWindow(Window)
{
    const Controls controls = BuildForm(Design);
    Check1 = controls.get<QCheckBox>("Check1");
    Label1 = controls.get<QLabel>("Label1");

    // stateChanged also fires on setChecked, so unticking from File1_MouseDown runs Check1_Click
    // as well and clears the list's selection.
    connect(Check1, &QCheckBox::stateChanged, this, &frmpbmp2bmp::Check1_Click);
    connect(File1, &FileListBox::MouseDown, this, &frmpbmp2bmp::File1_MouseDown);
}

void frmpbmp2bmp::cmdconvert_Click()
{
    ConvertSelectedFiles();
}

void frmpbmp2bmp::Check1_Click()
{
    // The selection simply follows the box; the window's design turns on extended selection, so
    // selectAll can mark every entry.
    if (Check1->isChecked())
        File1->selectAll();
    else
        File1->clearSelection();
}

// The list has already applied the press to its selection: clearing the box
// here leaves nothing selected, the pressed entry included.
void frmpbmp2bmp::File1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    if (Check1->isChecked())
        Check1->setChecked(false);
}

void frmpbmp2bmp::ConvertSelectedFiles()
{
    WorkbenchCallbacks callbacks;
    RunProgressBatch(Module1::ProgressForm, *File1, [this, &callbacks](int, const QString& name) {
        infile = JoinPath(Dir1->Path(), name);
        // The output keeps the input's full name, extension included, so the bitmap lands under
        // the same file name in Dir2.
        OutFile = JoinPath(Dir2->Path(), name);
        // Each file's result is discarded and the batch always moves on; the routine tells its
        // outcome through the callbacks.
        static_cast<void>(ConvertPbmpToBmp(RoutinePath(infile), RoutinePath(OutFile), PaletteFolder(), callbacks));
        return Flow::Next;
    });
}

} // namespace kestrava
