#include "widgets/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kestrava {

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row is one line of the list's font: the view need not measure
    // each of a volume's hundred thousand names to lay them out.
    setUniformItemSizes(true);
}

int ListBox::ListCount() const
{
    return count();
}

QString ListBox::List(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}

void ListBox::AddItem(const QString& text)
{
    addItem(text);
}

void ListBox::Clear()
{
    clear();
}

int ListBox::ListIndex() const
{
    return currentRow();
}

bool ListBox::Selected(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry && entry->isSelected();
}

void ListBox::SetSelected(int index, bool selected)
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

void ListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (inDoubleClick_)
        return;
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click has come as a press already; Qt may
    // replay it from here, which is no new press.
    inDoubleClick_ = true;
    QListWidget::mouseDoubleClickEvent(event);
    inDoubleClick_ = false;
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    keysDown_.insert(event->key());
    QListWidget::keyPressEvent(event);
}

void ListBox::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && keysDown_.remove(event->key()))
        emit KeyUp(event->key(), event->modifiers());
}

void ListBox::focusOutEvent(QFocusEvent* event)
{
    // A key held while the focus leaves is released elsewhere.
    keysDown_.clear();
    QListWidget::focusOutEvent(event);
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Qt waits for the release before a plain click on a selected row drops
    // the others (to allow dragging them); a list box has no dragging, and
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
