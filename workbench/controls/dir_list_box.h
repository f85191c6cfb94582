#pragma once

#include <QListWidget>
#include <QString>

namespace kestrava {

// A folder list: the levels of the open folder from its drive's root down to it,
// each indented one step further and shown as an open folder, then the open
// folder's sub-folders. Opening an entry (double-click, or Enter on the
// highlighted one) makes it the open folder and emits Change; a single click
// only highlights. Starts at the process's current folder, on its drive.
//
// The list keeps its drive: drives nest (the home folder and mount points lie
// inside "/"), and a drive that lies inside the list's drive is one more of its
// folders, so that the way back up to the root stays open. The drive changes
// only when the list's path is set to another drive's root (the drive list
// chose it) or to a folder outside the list's drive.
class DirListBox : public QListWidget {
    Q_OBJECT

public:
    // Item data: the entry's full folder path ("/" separators) and its indent step.
    static constexpr int FolderRole = Qt::UserRole;
    static constexpr int IndentRole = Qt::UserRole + 1;

    explicit DirListBox(QWidget* parent = nullptr);

    // The open folder, in the platform's form.
    QString Path() const;
    // Opens `path` and emits Change when the open folder changed. A drive's root
    // (as DriveListBox::Drive gives it) opens that drive's current folder. A
    // folder that cannot be read gets a message naming it and leaves the list as
    // it was. Setting the same folder again reads its sub-folders again.
    void SetPath(const QString& path);

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Opens `folder` on `drive`; an empty `drive` keeps the list's drive
    // when it holds the folder.
    bool OpenFolder(const QString& folder, bool showMessage, const QString& drive = {});
    void OpenEntry(const QListWidgetItem* item);
    void Fill(const QString& folder, const QStringList& subFolders);

    QString path_;   // "/" separators
    QString drive_;  // the root of the list's drive, "/" separators
};

} // namespace kestrava
