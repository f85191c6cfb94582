/*
 * Extracts the palettes of each selected palette list into separate palette files in the output
 * folder. The window is built from a design in which most controls sit inside frames, placed
 * relative to them. START runs ExtractPplPalettes once per selected file, giving it a palette
 * template file, with no progress window shown.
 */
#include "tools/frm_pplextract.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "formats/conversions.h"
#include "tools/app_paths.h"
#include "tools/workbench_callbacks.h"

namespace kestrava {
namespace {

// Keyboard focus starts on START and ends on the output folder list.
const char* const TabOrder[] = {"cmdconvert", "File1", "Dir1", "Drive1", "Drive2", "Dir2"};

const ToolWindowDesign Window = {
    .Name = "frmpplextract",
    .Caption = "PPL Extract",
    .ClientWidth = 10005,
    .ClientHeight = 6870,
    .Picture = ToolPicture::Files,
    .Pattern = "*.PPL",
    .ExtendedSelection = false,
    .TabOrder = TabOrder,
};

const Control Design[] = {
    {"Frame4", Kind::Frame, {105, 0, 9765, 735}},
    {"Label4", Kind::Label, {120, 240, 9525, 375}, "PPL file Extractor", "Frame4", HeadingLook},
    {"Frame3", Kind::Frame, {120, 840, 3135, 735}},
    {"Drive1", Kind::DriveList, {120, 240, 2895, 315}, "", "Frame3"},
    {"Frame2", Kind::Frame, {120, 1680, 3135, 5055}},
    {"Dir1", Kind::FolderList, {120, 315, 2895, 4590}, "", "Frame2"},
    {"Frame1", Kind::Frame, {3360, 840, 3255, 5895}},
    {"File1", Kind::FileList, {120, 240, 3015, 5550}, "", "Frame1"},
    {"Frame5", Kind::Frame, {6720, 840, 3135, 735}},
    {"Drive2", Kind::DriveList, {120, 240, 2895, 315}, "", "Frame5"},
    {"Frame6", Kind::Frame, {6720, 1680, 3135, 4215}},
    {"Dir2", Kind::FolderList, {120, 210, 2895, 3915}, "", "Frame6"},
    {"Frame9", Kind::Frame, {6720, 5985, 3165, 750}},
    {"cmdconvert", Kind::Button, {240, 210, 2790, 420}, "START", "Frame9", StartButtonLook},
};

} // namespace

frmpplextract::frmpplextract() : ToolWindow(Window)
{
    BuildForm(Design);
}

void frmpplextract::cmdconvert_Click()
{
    ExtractSelectedFiles();
}

// No progress window: the routine asks before it replaces a palette file and
// tells its count itself.
void frmpplextract::ExtractSelectedFiles()
{
    WorkbenchCallbacks callbacks;
    PassOverSelected(*File1, [this, &callbacks](int, const QString& name) {
        infile = JoinPath(Dir1->Path(), name);
        // The routine appends the palette files' names to the folder as it is.
        const QString folder = JoinPath(Dir2->Path(), QString());
        // The result is discarded and the next file follows; messages and replace questions go
        // through the callbacks.
        static_cast<void>(
            ExtractPplPalettes(RoutinePath(infile), RoutinePath(folder), PaletteTemplatePath(), callbacks));
        return Flow::Next;
    });
}

} // namespace kestrava
