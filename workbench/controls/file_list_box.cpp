/*
 * Lists the matching file names of one folder. Read is the one place that reads the folder. It
 * sets path_ and pattern_ together only after the read succeeds, so a failed SetPath or SetPattern
 * keeps both old values and the old items.
 */
#include "controls/file_list_box.h"

#include "base/file_paths.h"
#include "controls/folder_listing.h"
#include "controls/list_message.h"
#include "controls/shown_name_delegate.h"

#include <QDir>

namespace kestrava {

FileListBox::FileListBox(QWidget* parent) : ListBox(parent)
{
    setItemDelegate(new ShownNameDelegate(this));
    path_ = CleanFolderPath(CurrentFolderPath());
    // The constructor shows no message: an unreadable starting folder leaves the list empty, with
    // path_ still naming that folder.
    Read(path_, pattern_, false);
}

QString FileListBox::Path() const
{
    return QDir::toNativeSeparators(path_);
}

void FileListBox::SetPath(const QString& path)
{
    Read(CleanFolderPath(path), pattern_, true);
}

QString FileListBox::Pattern() const
{
    return pattern_;
}

void FileListBox::SetPattern(const QString& pattern)
{
    Read(path_, pattern, true);
}

bool FileListBox::Read(const QString& folder, const QString& pattern, bool showMessage)
{
    FolderListing listing;
    QString reason;
    if (!ReadFolder(folder, listing, reason)) {
        if (showMessage)
            ShowUnreadableFolder(this, folder, reason);
        return false;
    }
    path_ = folder;
    pattern_ = pattern;
    const NamePattern matcher(pattern);
    clear();
    for (const QString& name : listing.files) {
        if (matcher.Matches(name))
            addItem(name);
    }
    return true;
}

} // namespace kestrava
