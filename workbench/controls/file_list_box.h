#pragma once

#include <QListWidget>
#include <QString>

namespace kestrava {

// A file list: the names (without folder) of the files in Path that match
// Pattern, in case-insensitive alphabetical order. It shows the folder as it
// was when Path or Pattern was last set; later changes on disk show only when
// one of them is set again.
//
// Selection: single by default; setSelectionMode(QAbstractItemView::
// ExtendedSelection) gives click, Shift-click and Ctrl-click over several
// entries. A plain click on an entry selects it alone at once, on the press.
//
// MouseDown is emitted for every press of any mouse button over the list,
// after the list has applied that press to its selection: a handler sees the
// selection that includes the pressed entry, and what it changes stays.
class FileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    // The listed folder, in the platform's form. Setting it reads the folder
    // anew; a folder that cannot be read gets a message naming it and leaves
    // the list as it was.
    QString Path() const;
    void SetPath(const QString& path);

    // Patterns separated by ";", letter case ignored ("*.PBA;*.pft"); "*" at first.
    QString Pattern() const;
    void SetPattern(const QString& pattern);

    int ListCount() const;
    QString List(int index) const;
    bool Selected(int index) const;
    // In single selection, selecting an entry deselects the one selected before.
    void SetSelected(int index, bool selected);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool Read(const QString& folder, const QString& pattern, bool showMessage);

    QString path_;  // "/" separators
    QString pattern_ = QStringLiteral("*");
    bool inDoubleClick_ = false;
};

} // namespace kestrava
