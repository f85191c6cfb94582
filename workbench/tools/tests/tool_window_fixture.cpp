/*
 * Implements the shared tool-window test fixture. MessageAnswerer swaps the workbench's message
 * hook for one that records each request, together with the state of the progress window, and
 * answers it from a queue. FolderTree builds folders A and B in a temporary directory, moves the
 * current folder below them and makes the drive table report only those two. Its destructor undoes
 * both changes. The remaining functions read and set list selections and move raw bytes between
 * files and vectors.
 */
#include "tools/tests/tool_window_fixture.h"

#include "controls/drives.h"
#include "controls/path_join.h"
#include "tests/press_continue.h"
#include "tests/test_support.h"
#include "tools/frm_progress.h"
#include "widgets/list_box.h"

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>

namespace kestrava::testing {

MessageAnswerer::MessageAnswerer()
{
    // The hook it replaces is kept in previous_ and put back by the destructor, so answerers that
    // nest unwind correctly only if they are destroyed in the reverse order of their creation.
    previous_ = SetMessageHook([this](const MessageRequest& request) {
        // The progress state is read at the moment the message appears. With no progress form, the
        // caption is empty and the position is -1.
        frmProgress* progress = Module1::ProgressForm;
        shown.append({request.Title, request.Text, progress ? progress->windowTitle() : QString(),
                      progress && progress->isVisible(), progress ? progress->ProgressBar1->Value() : -1.0f,
                      progress && ShownAsItStands(*progress->ProgressBar1) &&
                          ShownAsItStands(*progress->ProgressBar2)});
        // Queued answers are used first, in the order they were queued; each one serves a single
        // message.
        if (!answers_.empty()) {
            const MessageAnswer answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        // With the queue empty, a Yes/No question gets Yes and every other kind of box gets Ok.
        return request.Buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    });
}

MessageAnswerer::~MessageAnswerer()
{
    SetMessageHook(std::move(previous_));
}

QStringList MessageAnswerer::Texts() const
{
    QStringList texts;
    for (const ShownMessage& message : shown)
        texts.append(message.text);
    return texts;
}

// Returning false lets every event through, so counting never changes how the window behaves.
bool ShowCounter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show)
        ++shows;
    else if (event->type() == QEvent::Hide)
        ++hides;
    return false;
}

void StartWorkbench()
{
    // Settings are redirected before Main runs, so the run never reads or writes the real ones.
    UseTemporarySettings();

    Module1::Main();
    PressContinue();
}

void EndWorkbench()
{
    Module1::EndRun();
}

FolderTree::FolderTree(const QStringList& folders, const QString& current) : startFolder_(QDir::currentPath())
{
    // If the temporary directory could not be made, valid_ stays false and neither the current
    // folder nor the drive source is touched.
    if (!tree_.isValid())
        return;
    driveA_ = tree_.path() + "/A";
    driveB_ = tree_.path() + "/B";
    // Because of the && chain, valid_ becomes false at the first step that fails and the later
    // steps are skipped.
    valid_ = QDir(tree_.path()).mkpath("A") && QDir(tree_.path()).mkpath("B");
    for (const QString& folder : folders)
        valid_ = valid_ && QDir(tree_.path()).mkpath(folder);
    valid_ = valid_ && QDir::setCurrent(JoinPath(tree_.path(), current));
    // The lambda captures copies of the two paths, so the drive table keeps working without a
    // reference back into this object.
    DriveTable::SetSource([a = driveA_, b = driveB_] {
        return QList<DriveEntry>{{a, "A", false}, {b, "B", false}};
    });
}

FolderTree::~FolderTree()
{
    QDir::setCurrent(startFolder_);
    DriveTable::SetSource({});
}

QString FolderTree::A(const QString& below) const
{
    return JoinPath(driveA_, below);
}

QString FolderTree::B(const QString& below) const
{
    return JoinPath(driveB_, below);
}

void Select(ListBox& list, const QStringList& names)
{
    // Every row is set, so rows that are not named become unselected. If names repeat in the list,
    // all matching rows are selected.
    for (int i = 0; i < list.ListCount(); ++i)
        list.SetSelected(i, names.contains(list.List(i)));
}

QList<int> SelectedRows(const ListBox& list)
{
    QList<int> rows;
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            rows.append(i);
    }
    return rows;
}

QStringList Listed(const ListBox& list)
{
    QStringList names;
    for (int i = 0; i < list.ListCount(); ++i)
        names.append(list.List(i));
    return names;
}

ByteVector ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty vector, which looks the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return ByteVector(bytes.begin(), bytes.end());
}

bool WriteBytes(const QString& path, const ByteVector& bytes)
{
    QFile file(path);
    // A short write counts as a failure, just like a failure to open.
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace kestrava::testing
