#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace kestrava {

// One mounted file system as the system reports it.
struct MountedVolume {
    QString root;               // where it is mounted, "/" separators
    QByteArray fileSystemType;  // "ext4", "proc", "vfat", ...
    QString name;               // its label, often empty
};

// A drive the user can pick: the root of a mounted file system, or the home folder.
struct DriveEntry {
    QString root;   // clean absolute path, "/" separators
    QString label;  // what the drive list shows
    bool home = false;

    bool operator==(const DriveEntry&) const = default;
};

// The volumes a user works with, out of everything mounted: "/" first, then the
// home folder, then the others by path; kernel and system file systems left out.
QList<DriveEntry> UserDrives(const QList<MountedVolume>& volumes, const QString& homePath);

// The drives of the process and the current folder of each, shared by every
// drive and folder list (as a process has one current folder per drive).
class DriveTable {
public:
    static DriveTable& Instance();

    // Reads the mounted drives again; remembered folders are kept.
    void Refresh();
    const QList<DriveEntry>& Drives() const { return drives_; }

    // The listed drive whose root holds `path` (the deepest one). When no listed
    // drive holds it, the root of the file system it lies on.
    QString RootOf(const QString& path) const;
    // The drive of the process's current folder.
    QString CurrentDrive() const;

    // The folder that a folder list moves to when its path is set to `root`:
    // the folder last opened on that drive, at first the drive's root (or the
    // process's current folder, on the current drive).
    QString CurrentFolder(const QString& root) const;
    void SetCurrentFolder(const QString& folder);

    // Replaces where the drives come from (tests use folders as drives); an empty
    // source restores the system's. Starts the table afresh from the process's
    // current folder.
    using Source = std::function<QList<DriveEntry>()>;
    static void SetSource(Source source);

private:
    DriveTable();
    void Reset();

    QList<DriveEntry> drives_;
    QHash<QString, QString> currentFolders_;
};

} // namespace kestrava
