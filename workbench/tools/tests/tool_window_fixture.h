#pragma once

// What every tool window test needs: the workbench started on its own road
// (Main, then "Continue"), a tree of temporary folders that stand in for two
// drives, the answerer of the message boxes, and helpers for the lists.

#include "formats/tests/test_files.h"
#include "frm_main.h"
#include "module1.h"
#include "tests/test_support.h"
#include "tools/tool_window.h"
#include "widgets/message_box.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace kestrava {
class ListBox;
}

namespace kestrava::testing {

using testfiles::ByteVector;

struct ShownMessage {
    QString title;
    QString text;
    QString progressCaption; // ProgressForm's caption while the message was up
    bool progressVisible = false;
    float overallPosition = -1;
    bool progressOnScreen = false; // both bars shown on the screen as they stood
};

// Answers every message box of the workbench while it lives, through the one
// hook that all of them go through: it notes what each said and where the
// batch stood, and answers at once (never waiting on a window), with the next
// queued answer or else OK, or Yes to a question.
class MessageAnswerer {
public:
    MessageAnswerer();
    ~MessageAnswerer();
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;

    void Queue(MessageAnswer answer) { answers_.push_back(answer); }
    QStringList Texts() const;

    QList<ShownMessage> shown;

private:
    MessageHook previous_;
    std::deque<MessageAnswer> answers_;
};

// Counts a window's showings and hidings.
class ShowCounter : public QObject {
public:
    int shows = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Settings in a temporary folder, Module1::Main, and "Continue" on the splash.
void StartWorkbench();
void EndWorkbench();

// Two drives A and B as temporary folders with the given folders below them
// ("A/game", "B/out"), the process's current folder at `current` (below the
// tree); the drive list shows just those two. Undone on destruction.
class FolderTree {
public:
    FolderTree(const QStringList& folders, const QString& current);
    ~FolderTree();
    QString A(const QString& below = {}) const;
    QString B(const QString& below = {}) const;
    QString DriveA() const { return driveA_; }
    QString DriveB() const { return driveB_; }
    bool IsValid() const { return valid_; }

private:
    QTemporaryDir tree_;
    QString driveA_;
    QString driveB_;
    QString startFolder_;
    bool valid_ = false;
};

// The tool window that the Tools menu entry `menu` shows.
template <class Form>
Form* OpenTool(void (frmMain::*menu)())
{
    (Module1::MainForm->*menu)();
    return ToolWindowInstance<Form>();
}

// Closes the tool window of class Form as its close box does, if it is open.
template <class Form>
void CloseTool()
{
    if (QPointer<Form> open = ToolWindowInstance<Form>()) {
        open->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Selects exactly the listed entries of those names.
void Select(ListBox& list, const QStringList& names);
QList<int> SelectedRows(const ListBox& list);
QStringList Listed(const ListBox& list);

ByteVector ReadBytes(const QString& path);
bool WriteBytes(const QString& path, const ByteVector& bytes);

} // namespace kestrava::testing
