#pragma once

#include <QByteArray>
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

// Whether `path` is `folder` or lies below it (clean paths, "/" separators).
bool LiesWithin(const QString& path, const QString& folder);

// The volumes a user works with, out of everything mounted: "/" first, then the
// home folder, then the others by path; kernel and system file systems left out.
QList<DriveEntry> UserDrives(const QList<MountedVolume>& volumes, const QString& homePath);

// The drives of the process and the current folder of each, shared by every
// drive and folder list.
class DriveTable {
public:
    static DriveTable& Instance();

    // Reads the mounted drives again.
    void Refresh();
    const QList<DriveEntry>& Drives() const { return drives_; }

    // The listed drive whose root holds `path` (the deepest one). When no listed
    // drive holds it, the root of the file system it lies on.
    QString RootOf(const QString& path) const;
    // The drive of the process's current folder.
    QString CurrentDrive() const;

    // The drive's current folder, where a folder list moves when its path is
    // set to the drive's root `root`: the process's current folder when that
    // lies on the drive (the drive whose root is the longest leading part of
    // it), the drive's root otherwise. Opening a folder in a list changes
    // neither.
    QString CurrentFolder(const QString& root) const;

    // Replaces where the drives come from (tests use folders as drives); an empty
    // source restores the system's.
    using Source = std::function<QList<DriveEntry>()>;
    static void SetSource(Source source);

private:
    DriveTable();

    QList<DriveEntry> drives_;
};

} // namespace kestrava
