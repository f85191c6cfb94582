#include "controls/file_list_box.h"

#include "controls/folder_listing.h"
#include "controls/list_message.h"

#include <QDir>
#include <QMouseEvent>

namespace kestrava {

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    path_ = CleanFolderPath(QDir::currentPath());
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

int FileListBox::ListCount() const
{
    return count();
}

QString FileListBox::List(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}

bool FileListBox::Selected(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry && entry->isSelected();
}

void FileListBox::SetSelected(int index, bool selected)
{
    QListWidgetItem* entry = item(index);
    if (!entry)
        return;
    if (selected && selectionMode() == QAbstractItemView::SingleSelection) {
        setCurrentItem(entry, QItemSelectionModel::ClearAndSelect);
        return;
    }
    entry->setSelected(selected);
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

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (inDoubleClick_)
        return;
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click has come as a press already; Qt may
    // replay it from here, which is no new press.
    inDoubleClick_ = true;
    QListWidget::mouseDoubleClickEvent(event);
    inDoubleClick_ = false;
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Qt waits for the release before a plain click on a selected entry drops
    // the others (to allow dragging them); a file list has no dragging, and
    // MouseDown must see the press's outcome.
    if (selectionMode() == QAbstractItemView::ExtendedSelection && event && index.isValid() &&
        event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<const QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && !(press->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QListWidget::selectionCommand(index, event);
}

} // namespace kestrava
