/*
 * Builds the drives a user picks from and answers which drive holds a path. SystemDrives gathers
 * mounted volumes per platform; outside Windows, UserDrives filters them down to "/", the home
 * folder and user mounts. DriveTable is a process-wide singleton holding the latest list. Refresh
 * reads it again, from a replaceable Source when one is set, and RootOf picks the deepest listed
 * root that holds a path, falling back to the file system's root.
 */
#include "controls/drives.h"

#include "base/file_paths.h"
#include "controls/folder_listing.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef __linux__
#include <mntent.h>
#endif

namespace kestrava {
namespace {

// File systems of the kernel and of the system's own housekeeping: nothing a
// user keeps files on.
bool IsPseudoFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> pseudo = {
        "proc",        "sysfs",      "devtmpfs",   "devpts",     "tmpfs",           "ramfs",
        "cgroup",      "cgroup2",    "securityfs", "debugfs",    "tracefs",         "pstore",
        "bpf",         "configfs",   "fusectl",    "mqueue",     "hugetlbfs",       "autofs",
        "binfmt_misc", "efivarfs",   "rpc_pipefs", "nsfs",       "selinuxfs",       "squashfs",
        "overlay",     "nfsd",       "devfs",      "fdescfs",    "fuse.gvfsd-fuse", "fuse.portal",
        "fuse.lxcfs",  "fuse.snapfuse", "none",
    };
    return pseudo.contains(type);
}

// Mount points that belong to the system, not to the user, also when they hold a
// real file system (/boot, bind mounts over /etc/hosts, container layers under /var).
bool IsSystemMountPoint(const QString& root)
{
    // Removable media under /run/media are kept, although /run is in the system list below.
    if (LiesWithin(root, QStringLiteral("/run/media")))
        return false;
    static const QStringList system = {
        QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),     QStringLiteral("/run"),
        QStringLiteral("/var"),  QStringLiteral("/tmp"),  QStringLiteral("/boot"),    QStringLiteral("/efi"),
        QStringLiteral("/etc"),  QStringLiteral("/usr"),  QStringLiteral("/snap"),    QStringLiteral("/opt"),
        QStringLiteral("/srv"),  QStringLiteral("/home"), QStringLiteral("/System"),  QStringLiteral("/private"),
        QStringLiteral("/bin"),  QStringLiteral("/sbin"), QStringLiteral("/lib"),     QStringLiteral("/lib64"),
    };
    if (std::any_of(system.begin(), system.end(), [&root](const QString& folder) { return LiesWithin(root, folder); }))
        return true;
    // Any hidden component in the path, as in "/mnt/.snapshots", also marks it as the system's.
    return root.contains(QStringLiteral("/."));
}

QString DriveLabel(const QString& root, const QString& name)
{
    // The native root, on Windows without its trailing backslash, with the volume name appended
    // only when it adds something. "/media/usb" named "usb" stays "/media/usb", while named
    // "Games" it becomes "/media/usb [Games]".
    QString label = ShownText(QDir::toNativeSeparators(root));
#ifdef _WIN32
    if (label.endsWith(QLatin1Char('\\')))
        label.chop(1);
#endif
    const QString lastPart = QFileInfo(root).fileName();
    if (!name.isEmpty() && name != lastPart)
        label += QStringLiteral(" [%1]").arg(ShownText(name));
    return label;
}

QList<DriveEntry> SystemDrives()
{
#ifdef _WIN32
    QList<DriveEntry> drives;
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = drive.absoluteFilePath();
        const QStorageInfo storage(root);
        drives.append({root, DriveLabel(root, storage.isReady() ? storage.name() : QString()), false});
    }
    return drives;
#elif defined(__linux__)
    // The mount table read directly: Qt's reading of it loses the bytes of a
    // mount point whose name is no valid UTF-8. Qt still gives the labels.
    QHash<QString, QString> labels;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        labels.insert(storage.rootPath(), storage.name());
    QList<MountedVolume> volumes;
    // A table that cannot be opened yields no volumes, and UserDrives then still lists "/" and
    // home.
    if (FILE* table = ::setmntent("/proc/self/mounts", "r")) {
        while (const mntent* entry = ::getmntent(table)) {
            // Bind mounts of single files (/etc/hosts in a container) are no drives.
            std::error_code error;
            if (!std::filesystem::is_directory(entry->mnt_dir, error))
                continue;
            const QString root = FromRoutineText(entry->mnt_dir);
            volumes.append({root, QByteArray(entry->mnt_type), labels.value(root)});
        }
        ::endmntent(table);
    }
    const char* home = std::getenv("HOME");
    // HOME is preferred, converted from its raw bytes; QDir::homePath is used only when it is
    // unset or empty.
    return UserDrives(volumes, home && *home ? FromRoutineText(home) : QDir::homePath());
#else
    QList<MountedVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // Bind mounts of single files (/etc/hosts in a container) are no drives.
        if (!storage.isValid() || !QFileInfo(storage.rootPath()).isDir())
            continue;
        volumes.append({storage.rootPath(), storage.fileSystemType(), storage.name()});
    }
    return UserDrives(volumes, QDir::homePath());
#endif
}

DriveTable::Source& CurrentSource()
{
    static DriveTable::Source source;
    return source;
}

} // namespace

bool LiesWithin(const QString& path, const QString& folder)
{
    // A folder ending in "/" (a root) needs only a prefix test. Otherwise the separator check
    // keeps "/mediax" from counting as within "/media".
    if (folder.endsWith(QLatin1Char('/')))
        return path.startsWith(folder);
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QList<DriveEntry> UserDrives(const QList<MountedVolume>& volumes, const QString& homePath)
{
    const QString home = QDir::cleanPath(homePath);
    QList<DriveEntry> others;
    bool haveRoot = false;
    for (const MountedVolume& volume : volumes) {
        const QString root = QDir::cleanPath(volume.root);
        // Tested after cleaning, so "//" also counts as the root.
        if (root == QStringLiteral("/")) {
            // The root stays whatever it is made of (a container's root is an overlay).
            haveRoot = true;
            continue;
        }
        // The home folder is skipped here because it is appended after the root, with its home
        // flag set.
        if (root == home || IsPseudoFileSystem(volume.fileSystemType) || IsSystemMountPoint(root))
            continue;
        // A path mounted twice is listed once, with the first mount's label.
        if (std::any_of(others.begin(), others.end(), [&root](const DriveEntry& d) { return d.root == root; }))
            continue;
        others.append({root, DriveLabel(root, volume.name), false});
    }
    std::sort(others.begin(), others.end(), [](const DriveEntry& a, const DriveEntry& b) {
        return QString::compare(a.root, b.root, Qt::CaseInsensitive) < 0;
    });

    QList<DriveEntry> drives;
    // An empty volume list still offers "/", so a failed read leaves something to pick.
    if (haveRoot || volumes.isEmpty())
        drives.append({QStringLiteral("/"), QStringLiteral("/"), false});
    // A home of "/" or an empty one adds no entry.
    if (!home.isEmpty() && home != QStringLiteral("/"))
        drives.append({home, DriveLabel(home, QString()), true});
    drives.append(others);
    return drives;
}

DriveTable& DriveTable::Instance()
{
    static DriveTable table;
    return table;
}

DriveTable::DriveTable()
{
    Refresh();
}

void DriveTable::Refresh()
{
    // Roots are cleaned here for entries from a replaced source too, since RootOf and the lists
    // compare them as text.
    drives_ = CurrentSource() ? CurrentSource()() : SystemDrives();
    for (DriveEntry& drive : drives_)
        drive.root = QDir::cleanPath(drive.root);
}

QString DriveTable::RootOf(const QString& path) const
{
    const QString clean = CleanFolderPath(path);
    QString best;
    for (const DriveEntry& drive : drives_) {
        // Keeps the longest matching root: with "/" and "/media/usb" listed, "/media/usb/maps"
        // gives "/media/usb".
        if (LiesWithin(clean, drive.root) && drive.root.size() > best.size())
            best = drive.root;
    }
    // QStorageInfo, then QDir's root, serve as fallbacks for paths outside every listed drive.
    if (best.isEmpty())
        best = QDir::cleanPath(QStorageInfo(clean).rootPath());
    if (best.isEmpty())
        best = QDir(clean).rootPath();
    return best;
}

QString DriveTable::CurrentDrive() const
{
    return RootOf(CurrentFolderPath());
}

QString DriveTable::CurrentFolder(const QString& root) const
{
    const QString drive = QDir::cleanPath(QDir::fromNativeSeparators(root));
    // Empty when the process's current folder has been removed.
    const QString current = CurrentFolderPath();
    if (!current.isEmpty()) {
        const QString folder = CleanFolderPath(current);
        // The current folder counts only when its deepest drive is exactly this root. For "/" with
        // the process in "/media/usb/maps", the root itself is returned.
        if (RootOf(folder) == drive)
            return folder;
    }
    return drive;
}

void DriveTable::SetSource(Source source)
{
    CurrentSource() = std::move(source);
    // Refreshes at once so the singleton's list matches the new source.
    Instance().Refresh();
}

} // namespace kestrava
