#pragma once

#include <QListWidget>
#include <QSet>
#include <QString>

namespace kestrava {

// A list box: rows of text, marked by selection, with a current row of its own
// (the row with the focus rectangle, marked or not).
//
// Selection: single by default; setSelectionMode(QAbstractItemView::
// ExtendedSelection) gives click, Shift-click and Ctrl-click over several
// rows. A plain click on a row selects it alone at once, on the press.
//
// MouseDown is emitted for every press of any mouse button over the list,
// after the list has applied that press to its selection and current row: a
// handler sees the outcome of the press, and what it changes stays. MouseUp
// follows every release, KeyUp every release of a key that was pressed in the
// list: the release of a key that closed a box elsewhere is not the list's.
class ListBox : public QListWidget {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    int ListCount() const;
    QString List(int index) const;
    void AddItem(const QString& text);
    void Clear();
    // The current row, or -1 when there is none.
    int ListIndex() const;
    bool Selected(int index) const;
    // In single selection, selecting a row deselects the one selected before.
    void SetSelected(int index, bool selected);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool inDoubleClick_ = false;
    QSet<int> keysDown_; // pressed while the list had the focus, not yet released
};

} // namespace kestrava
