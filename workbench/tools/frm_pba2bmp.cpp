/*
 * Extracts each selected array file into numbered bitmaps in the output folder, named after the
 * array with its four-character extension dropped. ExtractSelectedFiles zeroes the count label,
 * then wraps the workbench callbacks in an ImageCounter that forwards every call and tallies the
 * images written. It passes each selected file to ExtractPbaToBmp while the progress window is
 * shown. The label thus tracks the running total over all arrays of one run, not just the current
 * one.
 */
#include "tools/frm_pba2bmp.h"

#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "formats/conversions.h"
#include "tools/app_paths.h"
#include "tools/workbench_callbacks.h"

#include <QLabel>

#include <algorithm>
#include <functional>
#include <utility>

namespace kestrava {
namespace {

// Keyboard focus starts on START and ends on the output folder list.
const char* const TabOrder[] = {"cmdconvert", "File1", "Dir1", "Drive1", "Drive2", "Dir2"};

const ToolWindowDesign Window = {
    .Name = "frmpba2bmp",
    .Caption = "PBA -> BMP",
    .ClientWidth = 10005,
    .ClientHeight = 6870,
    .Picture = ToolPicture::Files,
    .Pattern = "*.PBA;*.pft",
    .ExtendedSelection = false,
    .TabOrder = TabOrder,
};

constexpr Look CountLook = {.Font = "Arial", .Points = 9.75, .Bold = true, .Align = Qt::AlignHCenter | Qt::AlignTop};
constexpr Look CentredLook = {.Align = Qt::AlignHCenter | Qt::AlignTop};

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
    {"Frame6", Kind::Frame, {6720, 840, 3135, 3375}},
    {"Dir2", Kind::FolderList, {6840, 1080, 2895, 3015}},
    {"Frame7", Kind::Frame, {6720, 4320, 1695, 615}},
    {"Frame9", Kind::Frame, {6720, 5040, 1695, 855}},
    {"cmdconvert", Kind::Button, {6960, 5280, 1215, 420}, "START", nullptr, StartButtonLook},
    {"Frame8", Kind::Frame, {6720, 5880, 1695, 975}},
    {"Label2", Kind::Label, {6840, 6120, 1455, 255}, "Files Extracted", nullptr, CentredLook},
    {"Label7", Kind::Label, {6840, 6480, 1455, 255}, "0", nullptr, CountLook},
    {"Frame10", Kind::Frame, {8520, 4320, 1335, 2535}},
};

// The workbench's callbacks, counting the images that the extraction reports
// written on the overall progress (each array starts again at 0 and reports
// every image once it is written) and telling each new count.
class ImageCounter final : public FormatCallbacks {
public:
    ImageCounter(FormatCallbacks& shown, std::function<void(int written)> counted)
        : shown_(shown), counted_(std::move(counted))
    {
    }

    void ResetRowProgress() override { shown_.ResetRowProgress(); }
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override
    {
        shown_.ReportRowProgress(RowsDone, RowsTotal);
    }
    // A new array begins: the count reached in the one before is banked in earlier_ so the total
    // keeps growing. Example: after an array of 12 images earlier_ becomes 12 and current_ 0, and
    // the next array's first report of 1 shows 13.
    void ResetEntryProgress() override
    {
        earlier_ += current_;
        current_ = 0;
        shown_.ResetEntryProgress();
    }
    void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) override
    {
        shown_.ReportEntryProgress(EntriesDone, EntriesTotal);
        // Only a higher count is told, so a repeated report of the same entry does not set the
        // label again.
        if (EntriesDone > current_) {
            current_ = EntriesDone;
            counted_(earlier_ + current_);
        }
    }
    std::string ChooseWorldPalette() override { return shown_.ChooseWorldPalette(); }
    void ShowMessage(const std::string& Text) override { shown_.ShowMessage(Text); }
    bool ConfirmReplace(const std::string& Prompt) override { return shown_.ConfirmReplace(Prompt); }

private:
    FormatCallbacks& shown_;
    std::function<void(int)> counted_;
    // earlier_ sums the images of finished arrays; current_ is the highest count reported for the
    // array in progress.
    int earlier_ = 0;
    int current_ = 0;
};

} // namespace

frmpba2bmp::frmpba2bmp() : ToolWindow(Window)
{
    const Controls controls = BuildForm(Design);
    Label2 = controls.get<QLabel>("Label2");
    Label7 = controls.get<QLabel>("Label7");
}

void frmpba2bmp::cmdconvert_Click()
{
    ExtractSelectedFiles();
}

void frmpba2bmp::ExtractSelectedFiles()
{
    // The count is of this run's bitmaps, and is up to date when the
    // routine's count message shows.
    Label7->setText(QStringLiteral("0"));
    WorkbenchCallbacks shown;
    // The lambda sets the label while each extraction runs; callbacks lives only for this call,
    // which is as long as the batch it serves.
    ImageCounter callbacks(shown, [this](int written) { Label7->setText(QString::number(written)); });
    // The routine drives both bars and ends with its count message; the
    // window hides once that message is answered.
    const ProgressShown progress(Module1::ProgressForm);
    PassOverSelected(*File1, [this, &callbacks](int, const QString& name) {
        infile = JoinPath(Dir1->Path(), name);
        // Drops the last four characters, the extension with its dot, to form the output prefix; a
        // name shorter than four characters gives an empty prefix rather than a negative length.
        // Example: "TREES.PBA" becomes "TREES".
        OutFile = JoinPath(Dir2->Path(), name.left(std::max<qsizetype>(0, name.size() - 4)));
        // The result is discarded: the routine tells its outcome through the callbacks, and the
        // batch goes on to the next file either way.
        static_cast<void>(ExtractPbaToBmp(RoutinePath(infile), RoutinePath(OutFile), PaletteFolder(), callbacks));
        return Flow::Next;
    });
}

} // namespace kestrava
