/*
 * Keeps a folder list whose items carry their full path and indent level as item data. OpenFolder
 * reads a folder, updates path_ and drive_, and has Fill rebuild every item from them. The
 * constructor, SetPath, a double-click and Enter all go through OpenFolder, which leaves the list
 * untouched when the read fails and emits Change only when the open folder differs. IndentDelegate
 * turns the stored level into horizontal space when painting and sizing.
 */
#include "controls/dir_list_box.h"

#include "base/file_paths.h"
#include "controls/drives.h"
#include "controls/folder_listing.h"
#include "controls/list_message.h"
#include "controls/shown_name_delegate.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kestrava {
namespace {

// Draws each entry shifted right by its indent step, as the levels of a folder list are.
class IndentDelegate : public ShownNameDelegate {
public:
    using ShownNameDelegate::ShownNameDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + Indent(option, index));
        ShownNameDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = ShownNameDelegate::sizeHint(option, index);
        size.rwidth() += Indent(option, index);
        return size;
    }

private:
    static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        // Two average character widths per level: at 7 pixels per character, level 3 is indented
        // 42 pixels.
        const int step = option.fontMetrics.averageCharWidth() * 2;
        return index.data(DirListBox::IndentRole).toInt() * step;
    }
};

} // namespace

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirListBox::OpenEntry);

    // A current folder that has gone or cannot be read: its nearest readable
    // parent, without a message, as nothing was asked for yet.
    QString folder = CleanFolderPath(CurrentFolderPath());
    // drive_ is set before the first OpenFolder so that its LiesWithin check has a drive to keep.
    drive_ = DriveTable::Instance().RootOf(folder);
    // Climbs one parent at a time. QFileInfo gives a root as its own parent, which ends the loop;
    // the list stays empty when not even the root can be read.
    while (!OpenFolder(folder, false)) {
        const QString parentFolder = QFileInfo(folder).absolutePath();
        if (parentFolder == folder)
            break;
        folder = parentFolder;
    }
}

QString DirListBox::Path() const
{
    return QDir::toNativeSeparators(path_);
}

void DirListBox::SetPath(const QString& path)
{
    DriveTable& drives = DriveTable::Instance();
    QString folder = CleanFolderPath(path);
    QString drive;
    // Only a path that is exactly a drive's root is redirected to that drive's current folder. Any
    // other path opens as given, with drive left empty so the list keeps its drive when that drive
    // holds the folder.
    if (folder == drives.RootOf(folder)) {
        drive = folder;
        const QString current = drives.CurrentFolder(folder);
        FolderListing listing;
        QString reason;
        // A current folder that cannot be read: the drive's root instead.
        if (current != folder && ReadFolder(current, listing, reason))
            folder = current;
    }
    OpenFolder(folder, true, drive);
}

bool DirListBox::OpenFolder(const QString& folder, bool showMessage, const QString& drive)
{
    FolderListing listing;
    QString reason;
    if (!ReadFolder(folder, listing, reason)) {
        if (showMessage)
            ShowUnreadableFolder(this, folder, reason);
        return false;
    }
    // Compared before path_ is overwritten; reopening the same folder refreshes its sub-folders
    // without emitting Change.
    const bool changed = folder != path_;
    path_ = folder;
    if (!drive.isEmpty())
        drive_ = drive;
    else if (!LiesWithin(folder, drive_))
        drive_ = DriveTable::Instance().RootOf(folder);
    Fill(folder, listing.folders);
    if (changed)
        emit Change();
    return true;
}

void DirListBox::OpenEntry(const QListWidgetItem* item)
{
    if (item)
        OpenFolder(item->data(FolderRole).toString(), true);
}

void DirListBox::Fill(const QString& folder, const QStringList& subFolders)
{
    const QString root = drive_;
    QStringList levels{root};
    QString level = root;
    // With root "/media/usb" and folder "/media/usb/maps/old", the levels become "/media/usb",
    // "/media/usb/maps" and "/media/usb/maps/old".
    const QString below = folder.mid(root.size());
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A root such as "/" or "C:/" already ends in a separator, so none is added after it.
        level = level.endsWith(QLatin1Char('/')) ? level + part : level + QLatin1Char('/') + part;
        levels.append(level);
    }

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (int i = 0; i < levels.size(); ++i) {
        const QString text = i == 0 ? QDir::toNativeSeparators(levels[i]) : QFileInfo(levels[i]).fileName();
        auto* item = new QListWidgetItem(open, text, this);
        item->setData(FolderRole, levels[i]);
        item->setData(IndentRole, i);
    }
    // The last level item is the open folder; it is taken here, before the sub-folders are
    // appended after it.
    QListWidgetItem* openItem = item(count() - 1);
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QString& name : subFolders) {
        auto* item = new QListWidgetItem(closed, name, this);
        item->setData(FolderRole, prefix + name);
        // Sub-folders sit one step deeper than the open folder, whose level is levels.size() - 1.
        item->setData(IndentRole, levels.size());
    }
    setCurrentItem(openItem);
    scrollToItem(openItem);
}

// A list filled before the window had its size scrolled for a tiny view;
// once sized, the levels show from the root down to the open folder.
void DirListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    if (QListWidgetItem* open = currentItem()) {
        scrollToTop();
        scrollToItem(open);
    }
}

void DirListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenEntry(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace kestrava
