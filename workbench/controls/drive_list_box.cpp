/*
 * Keeps drive_ as the chosen root and rebuilds the combo's items from the shared DriveTable. Each
 * item's data holds its root, so findData maps a root back to an index. User picks and SetDrive
 * both go through ChooseDrive, which reads the drive first and then either commits it and emits
 * Change or restores the previous selection.
 */
#include "controls/drive_list_box.h"

#include "base/file_paths.h"
#include "base/workbench_messages.h"
#include "controls/drives.h"
#include "controls/folder_listing.h"
#include "controls/list_message.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStyle>

namespace kestrava {

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    drive_ = DriveTable::Instance().CurrentDrive();
    FillDrives();
    connect(this, &QComboBox::activated, this, &DriveListBox::ChooseDrive);
}

QString DriveListBox::Drive() const
{
    return QDir::toNativeSeparators(drive_);
}

void DriveListBox::SetDrive(const QString& path)
{
    const QString root = DriveTable::Instance().RootOf(path);
    int index = findData(root);
    // A root that is not found is searched for again after the items are rebuilt from the table.
    // If it is still missing, index -1 makes ChooseDrive restore the current drive.
    if (index < 0) {
        FillDrives();
        index = findData(root);
    }
    ChooseDrive(index);
}

void DriveListBox::showPopup()
{
    // Media come and go; the list is read again each time it opens.
    DriveTable::Instance().Refresh();
    FillDrives();
    QComboBox::showPopup();
}

void DriveListBox::FillDrives()
{
    // Blocked so that clearing and refilling emit no signals from the combo.
    const QSignalBlocker blocker(this);
    clear();
    bool listed = false;
    for (const DriveEntry& drive : DriveTable::Instance().Drives()) {
        const QStyle::StandardPixmap icon = drive.home ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveHDIcon;
        addItem(style()->standardIcon(icon), drive.label, drive.root);
        listed = listed || drive.root == drive_;
    }
    // The chosen drive stays listed while it is chosen, also when it is gone.
    if (!listed)
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), ShownText(QDir::toNativeSeparators(drive_)), drive_);
    setCurrentIndex(findData(drive_));
}

void DriveListBox::ChooseDrive(int index)
{
    const QString root = index >= 0 ? itemData(index).toString() : QString();
    // Choosing the drive already chosen, or an index without data, only puts the selection back
    // and emits no Change.
    if (root.isEmpty() || root == drive_) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(findData(drive_));
        return;
    }
    FolderListing listing;
    QString reason;
    if (!ReadFolder(root, listing, reason)) {
        {
            const QSignalBlocker blocker(this);
            setCurrentIndex(findData(drive_));
        }
        ShowListMessage(this, workbench_messages::UnreadableDrive(QDir::toNativeSeparators(root), reason));
        return;
    }
    drive_ = root;
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    emit Change();
}

} // namespace kestrava
