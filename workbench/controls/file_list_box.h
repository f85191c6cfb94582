#pragma once

#include "widgets/list_box.h"

#include <QString>

namespace kestrava {

// A file list: the names (without folder) of the files in Path that match
// Pattern, in case-insensitive alphabetical order. It shows the folder as it
// was when Path or Pattern was last set; later changes on disk show only when
// one of them is set again. Selection and the mouse and key events are the
// list box's.
class FileListBox : public ListBox {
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

private:
    bool Read(const QString& folder, const QString& pattern, bool showMessage);

    QString path_;  // "/" separators
    QString pattern_ = QStringLiteral("*");
};

} // namespace kestrava
