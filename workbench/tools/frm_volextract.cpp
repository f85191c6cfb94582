/*
 * Lists the members of a chosen volume file and extracts the marked ones to the output folder,
 * optionally converting bitmaps, with an optional preview window. A press in File1 reads the
 * volume's directory: uncompressed members go to List1 and, row for row, into ListedMembers, while
 * compressed ones go only to List2, which stays disabled. The volume's identity is kept with its
 * path, and extraction and preview both check first that the file is unchanged. START runs
 * ExtractMember over the marked rows in a progress batch, unmarking each member written; Command1
 * toggles the preview window, whose zoom Command2 to Command4 set.
 */
#include "tools/frm_volextract.h"

#include "base/workbench_messages.h"
#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "tools/app_paths.h"
#include "tools/frm_image_preview.h"
#include "tools/member_rules.h"
#include "tools/workbench_callbacks.h"
#include "widgets/list_box.h"
#include "widgets/message_box.h"
#include "widgets/wrapping_button.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <optional>

namespace kestrava {
namespace {

// The keyboard order of the design; frames and labels take no focus.
const char* const TabOrder[] = {"Drive1", "Dir1",     "File1",    "Drive2",   "Dir2",     "Check1",    "List1",
                                "Check2", "List2",    "Command1", "Command2", "Command3", "Command4", "cmdconvert"};

const ToolWindowDesign Window = {
    .Name = "frmvolextract",
    .Caption = "VOL File Extractor",
    .ClientWidth = 9975,
    .ClientHeight = 6900,
    .Picture = ToolPicture::Images,
    .Pattern = "*.VOL",
    .ExtendedSelection = false,
    .TabOrder = TabOrder,
};

// The form's own face (MS Sans Serif, or one of its widths where it is missing), bold.
constexpr Look SmallBoldLook = {.Points = 8.25, .Bold = true};

// In creation order: each frame before what it holds or borders, so that the
// lists lie above the frames around them.
const Control Design[] = {
    {"Frame3", Kind::Frame, {120, 0, 3135, 735}},
    {"Drive1", Kind::DriveList, {240, 240, 2895, 315}},
    {"Frame2", Kind::Frame, {120, 840, 3135, 5895}},
    {"Dir1", Kind::FolderList, {240, 1080, 2895, 2790}},
    {"File1", Kind::FileList, {240, 3960, 2895, 2625}},
    {"Frame4", Kind::Frame, {3360, 0, 3135, 735}},
    {"Label4", Kind::Label, {120, 240, 2895, 375}, "Files to Extract", "Frame4", HeadingLook},
    {"Frame1", Kind::Frame, {3360, 840, 3135, 5895}},
    {"List1", Kind::ListBox, {120, 240, 2895, 3180}, "", "Frame1", {}, {.Extended = true}},
    {"Label5", Kind::Label, {120, 3720, 1935, 255}, "LZH Compressed Files", "Frame1", SmallBoldLook},
    {"List2", Kind::ListBox, {120, 4050, 2895, 1620}, "", "Frame1", {}, {.Extended = true, .Disabled = true}},
    {"Frame5", Kind::Frame, {6600, 0, 3255, 735}},
    {"Drive2", Kind::DriveList, {6720, 240, 3015, 315}},
    {"Frame6", Kind::Frame, {6600, 795, 3255, 3690}},
    {"Dir2", Kind::FolderList, {6720, 1080, 3015, 3240}},
    {"Frame7", Kind::Frame, {6600, 4545, 1695, 525}},
    {"Check1", Kind::CheckBox, {120, 195, 255, 255}, "", "Frame7"},
    {"Label1", Kind::Label, {480, 195, 975, 255}, "Mark All Files", "Frame7"},
    {"Frame9", Kind::Frame, {6600, 5085, 1695, 570}},
    {"Check2", Kind::CheckBox, {120, 195, 255, 255}, "", "Frame9"},
    {"Label3", Kind::Label, {480, 240, 1095, 210}, "PBMP -> BMP", "Frame9"},
    {"Frame10", Kind::Frame, {8400, 4635, 1455, 825}},
    {"cmdconvert", Kind::Button, {105, 270, 1215, 420}, "START", "Frame10", StartButtonLook},
    {"Frame11", Kind::Frame, {6615, 5670, 3240, 1065}},
    {"Command1", Kind::Other, {210, 315, 1215, 495}, "Image Preview: OFF", "Frame11"},
    {"Label6", Kind::Label, {1890, 210, 1095, 255}, "ZOOM", "Frame11"},
    {"Command2", Kind::Button, {1890, 525, 375, 255}, "X2", "Frame11"},
    {"Command3", Kind::Button, {2310, 525, 375, 255}, "X3", "Frame11"},
    {"Command4", Kind::Button, {2730, 525, 375, 255}, "X4", "Frame11"},
};

// Builds the controls of Kind::Other, which in this design is only Command1, as a button that
// wraps its caption.
QWidget* MakeOwn(const Control& control, QWidget* parent)
{
    return new WrappingButton(QString::fromUtf8(control.Text), parent);
}

// Null when the form is not inside an MDI subwindow, as for a window shown on its own.
QMdiSubWindow* FrameOf(QWidget* form)
{
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

} // namespace

frmvolextract::frmvolextract() : ToolWindow(Window)
{
    const Controls controls = BuildForm(Design, MakeOwn);
    List1 = controls.get<ListBox>("List1");
    List2 = controls.get<ListBox>("List2");
    Check1 = controls.get<QCheckBox>("Check1");
    Check2 = controls.get<QCheckBox>("Check2");
    Label1 = controls.get<QLabel>("Label1");
    Label3 = controls.get<QLabel>("Label3");
    Label4 = controls.get<QLabel>("Label4");
    Label5 = controls.get<QLabel>("Label5");
    Label6 = controls.get<QLabel>("Label6");
    Command1 = controls.get<QPushButton>("Command1");
    Command2 = controls.get<QPushButton>("Command2");
    Command3 = controls.get<QPushButton>("Command3");
    Command4 = controls.get<QPushButton>("Command4");
    // The check boxes' own captions are hidden; the labels beside them speak for them.
    Check1->setAccessibleName(Label1->text());
    Check2->setAccessibleName(Label3->text());
    // Every row is one line of text: the lists lay out a whole volume at once.
    List1->setUniformItemSizes(true);
    List2->setUniformItemSizes(true);

    connect(File1, &FileListBox::MouseDown, this, &frmvolextract::File1_MouseDown);
    connect(Check1, &QCheckBox::stateChanged, this, &frmvolextract::Check1_Click);
    connect(List1, &ListBox::MouseUp, this, &frmvolextract::List1_MouseUp);
    connect(List1, &ListBox::MouseDown, this, &frmvolextract::List1_MouseDown);
    connect(List1, &ListBox::KeyUp, this, &frmvolextract::List1_KeyUp);
    connect(Command1, &QPushButton::clicked, this, &frmvolextract::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmvolextract::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmvolextract::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmvolextract::Command4_Click);
}

void frmvolextract::Form_Load()
{
    ToolWindow::Form_Load();
    // The preview starts unenlarged each time the form loads.
    Zoom = 1;
}

void frmvolextract::UpdateStartButton()
{
    // START is enabled while List1 has any row, marked or not; List2 stays disabled, since its
    // compressed members are only listed.
    cmdconvert->setEnabled(List1->ListCount() >= 1);
    List2->setEnabled(false);
}

QString frmvolextract::OutputFolder() const
{
    return JoinPath(Dir2->Path(), QString());
}

void frmvolextract::File1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    // Every selected row is listed in turn, each replacing the one before; the file list allows a
    // single selection, so this is normally just the pressed file.
    for (int row = 0; row < File1->ListCount(); ++row) {
        if (File1->Selected(row))
            ShowVolumeMembers(JoinPath(Dir1->Path(), File1->List(row)));
    }
}

void frmvolextract::ShowVolumeMembers(const QString& path)
{
    // The path, VolIdentity, VolIndex and ListedMembers all change together here and are read
    // together by extraction and preview.
    VolPath = path;
    List1->Clear();
    List2->Clear();
    ListedMembers.clear();

    // Taken before the directory is read: a change while it is read counts.
    VolIdentity = IdentityOf(RoutinePath(VolPath));
    auto directory = ReadVolDirectory(RoutinePath(VolPath));
    // A directory that cannot be read leaves an empty index, so after its message both lists come
    // out empty and START disabled.
    if (directory) {
        VolIndex = std::move(*directory);
    } else {
        VolIndex.clear();
        ShowMessageBox(this, FromRoutineText(directory.error()));
    }
    // Each list is filled in one step: row by row would lay it out anew for every row.
    QStringList stored;
    QStringList compressed;
    for (const VolDirectoryEntry& entry : VolIndex) {
        if (entry.Compression != 0) {
            compressed.append(MemberNameText(entry.Name));
        } else {
            stored.append(MemberNameText(entry.Name));
            // ListedMembers holds only stored members, in List1's order, so a List1 row number
            // indexes it directly.
            ListedMembers.push_back(entry);
        }
    }
    List2->addItems(compressed);
    List1->addItems(stored);

    // A ticked "Mark All Files" marks the new rows too.
    if (Check1->isChecked())
        Check1_Click();
    UpdateStartButton();
}

void frmvolextract::Check1_Click()
{
    if (Check1->isChecked())
        List1->selectAll();
    else
        List1->clearSelection();
}

void frmvolextract::List1_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    UpdateStartButton();
}

// The list has already applied the press: clearing "Mark All Files" here
// unmarks every row, the pressed one included.
void frmvolextract::List1_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    if (Check1->isChecked())
        Check1->setChecked(false);
    // With the preview on, a press in the list shows the member of the current row.
    if (Command1->text() == PreviewOn)
        PreviewMember();
}

void frmvolextract::List1_KeyUp(int KeyCode, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(KeyCode);
    Q_UNUSED(Shift);
    // Any released key previews the current row, so moving through the list by keyboard updates
    // the picture.
    if (Command1->text() == PreviewOn)
        PreviewMember();
}

void frmvolextract::Unmark(int row)
{
    QListWidgetItem* item = List1->item(row);
    item->setSelected(false);
    // Drawn at once, as the progress window is; rows out of sight cost nothing.
    const QRect place = List1->visualItemRect(item);
    if (place.intersects(List1->viewport()->rect()))
        List1->viewport()->repaint(place);
}

bool frmvolextract::StillTheListedVolume()
{
    // Compares the file now at VolPath with the identity taken when it was listed; a difference is
    // told in a message and the caller goes no further.
    if (auto same = StillAsListed(RoutinePath(VolPath), VolIdentity); !same) {
        ShowMessageBox(this, FromRoutineText(same.error()));
        return false;
    }
    return true;
}

void frmvolextract::cmdconvert_Click()
{
    // Only marked rows are read: nothing of another file is written, and
    // nothing shown, marks kept.
    if (List1->selectionModel()->hasSelection() && !StillTheListedVolume())
        return;
    WorkbenchCallbacks callbacks;
    // The run carries the volume's path and listed identity, the output folder, whether bitmaps
    // are converted, and hooks that caption the progress window and announce each member;
    // TemporaryPath starts empty and is read back after each member.
    ExtractionRun run{.VolPath = RoutinePath(VolPath),
                      .Listed = VolIdentity,
                      .OutDir = OutputFolder(),
                      .ConvertBitmaps = Check2->isChecked(),
                      .PaletteFolder = PaletteFolder(),
                      .Callbacks = callbacks,
                      .Announce =
                          [this](const QString& Name) {
                              ShowBatchEntryCaption(Module1::ProgressForm, Name);
                              emit Extracting(Name);
                          },
                      .BeforeWrite =
                          [](std::size_t Bytes) { DrawBeforeSilentStep(Module1::ProgressForm, Bytes); },
                      .Written = {},
                      .TemporaryPath = {}};
    // Members left out or refused are gathered and told in one message after the batch; stoppedBy
    // holds the error that ended it, if any.
    QList<SkippedMember> skipped;
    std::optional<QString> stoppedBy;

    RunProgressBatch(
        Module1::ProgressForm, *List1,
        [&](int row, const QString& Name) {
            // A member WhyLeftOut rejects is recorded and never read; its row stays marked.
            if (auto left = WhyLeftOut(run, Name)) {
                skipped.append(*left);
                return Flow::Next;
            }
            // List1 rows match ListedMembers, so at() finds this member's entry.
            const auto extracted = ExtractMember(run, ListedMembers.at(std::size_t(row)), Name);
            // infile keeps the latest temporary path the routine reported, even when the member
            // then fails.
            if (!run.TemporaryPath.isEmpty())
                infile = run.TemporaryPath;
            if (!extracted) {
                stoppedBy = FromRoutineText(extracted.error());
                // An error ends the whole batch; the later marked rows stay marked.
                return Flow::Stop;
            }
            // Refused by the conversion: told, not written, its row left marked.
            if (*extracted) {
                skipped.append(**extracted);
                return Flow::Next;
            }
            // Only a member written in full loses its mark, so pressing START again tries just
            // what is left.
            Unmark(row);
            return Flow::Next;
        },
        BatchCaption::ByStep);

    // The stop message comes before the list of skipped members.
    if (stoppedBy)
        ShowMessageBox(this, workbench_messages::ExtractionStopped(*stoppedBy));
    if (!skipped.isEmpty())
        ShowMessageBox(this, SkippedMembersMessage(skipped));
}

void frmvolextract::Command1_Click()
{
    // One preview instance is shared through this reference; assigning to it below registers a new
    // one.
    QPointer<frmImagePreview>& preview = ToolWindowInstance<frmImagePreview>();
    // Any caption other than PreviewOff counts as on, so this click turns the preview off and
    // closes it, through its MDI frame when it has one.
    if (Command1->text() != PreviewOff) {
        Command1->setText(PreviewOff);
        if (QMdiSubWindow* frame = preview ? FrameOf(preview) : nullptr)
            frame->close();
        else if (preview)
            preview->close();
        return;
    }
    Command1->setText(PreviewOn);
    if (!preview)
        preview = new frmImagePreview;
    // However it closes, the toggle reads off again.
    connect(preview, &frmImagePreview::Closed, this, &frmvolextract::PreviewClosed, Qt::UniqueConnection);
    QMdiSubWindow* mine = FrameOf(this);
    QMdiArea* area = mine ? mine->mdiArea() : nullptr;
    // Outside an MDI area the preview shows as a window of its own.
    if (!area) {
        preview->show();
        return;
    }
    QMdiSubWindow* frame = FrameOf(preview);
    // A preview already framed in this area keeps its frame; otherwise it gets a new subwindow
    // here.
    if (!frame || frame->mdiArea() != area)
        frame = area->addSubWindow(preview); // deleted with the preview when it closes
    // Two pixels to the right of this window, top edges level.
    frame->move(mine->x() + mine->width() + 2, mine->y());
    preview->show();
    frame->show();
    frame->raise();
    // The preview follows the list; the keys stay with this window.
    area->setActiveSubWindow(mine);
}

void frmvolextract::ZoomTo(int factor)
{
    // Pressing the active factor again returns to 1. Example: at zoom 2, X2 gives 1 and X3 gives
    // 3.
    Zoom = std::int16_t(Zoom == factor ? 1 : factor);
    // With no preview open only Zoom changes; ShowPicture applies it later.
    if (frmImagePreview* preview = ToolWindowInstance<frmImagePreview>())
        preview->ApplySizingRule(Zoom);
}

void frmvolextract::Command2_Click() { ZoomTo(2); }
void frmvolextract::Command3_Click() { ZoomTo(3); }
void frmvolextract::Command4_Click() { ZoomTo(4); }

void frmvolextract::PreviewClosed()
{
    Command1->setText(PreviewOff);
}

void frmvolextract::PreviewMember()
{
    const int row = List1->ListIndex();
    const QPointer<frmImagePreview> preview = ToolWindowInstance<frmImagePreview>();
    // Nothing to show with no current row, a row past the stored members, or no preview open.
    if (row < 0 || std::size_t(row) >= ListedMembers.size() || !preview)
        return;
    const QString Name = List1->List(row);
    const QString OutDir = OutputFolder();

    // No folder made and no picture from another file: the last one goes.
    if (!StillTheListedVolume()) {
        if (preview)
            preview->ShowPicture(QImage(), BitmapSize{}, Zoom);
        return;
    }
    // The member's folders are made under the output folder even for members that are not bitmaps;
    // a failure is told, but the preview goes on.
    if (auto made = CreateMemberFolders(OutDir, Name); !made)
        ShowMessageBox(this, FromRoutineText(made.error()));
    // Only names EndsInBmp accepts become pictures; other members leave the preview as it is.
    if (!EndsInBmp(Name))
        return;

    WorkbenchCallbacks callbacks;
    PreviewJob job{.VolPath = RoutinePath(VolPath),
                   .Listed = VolIdentity,
                   .OutDir = OutDir,
                   .PaletteFolder = PaletteFolder(),
                   .Callbacks = callbacks,
                   .Tell = [this](const QString& message) { ShowMessageBox(this, message); },
                   .TemporaryPath = {}};
    // The job carries Tell, so the routine's messages open boxes over this window while it works.
    const MemberPicture shown = TurnMemberIntoPicture(job, ListedMembers[std::size_t(row)], Name);
    // As in extraction, infile keeps the temporary path the routine last used.
    if (!job.TemporaryPath.isEmpty())
        infile = job.TemporaryPath;
    // A box answered meanwhile may have closed the window.
    if (preview)
        preview->ShowPicture(shown.Picture, shown.Size, Zoom);
}

} // namespace kestrava
