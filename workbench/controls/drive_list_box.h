#pragma once

#include <QComboBox>
#include <QString>

namespace kestrava {

// The drives a user picks from, as a drop-down list. Starts at the drive of the
// process's current folder. Choosing another drive emits Change, unless the
// drive cannot be read: then a message names it and the list stays as it was.
class DriveListBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveListBox(QWidget* parent = nullptr);

    // The chosen drive's root, in the platform's form ("/", "/media/usb", "C:\").
    // Setting a folder list's Path to it moves that list to the drive's current folder.
    QString Drive() const;
    // Chooses the drive that holds `path`, as if the user had picked it.
    void SetDrive(const QString& path);

    void showPopup() override;

signals:
    void Change();

private:
    void FillDrives();
    void ChooseDrive(int index);

    QString drive_;  // root of the chosen drive, "/" separators
};

} // namespace kestrava
