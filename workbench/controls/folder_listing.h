#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kestrava {

// One reading of a folder: the names (without folder) of its visible
// sub-folders and of its visible files, each in display order.
struct FolderListing {
    QStringList folders;
    QStringList files;
};

// Reads `folder` once. On failure gives false and, in `reason`, the system's
// words for the problem ("No such file or directory").
bool ReadFolder(const QString& folder, FolderListing& listing, QString& reason);

// Case-insensitive alphabetical order; names that differ only in letter case
// (possible on POSIX) keep a fixed order among themselves.
void SortNamesForDisplay(QStringList& names);

// A file pattern such as "*.PBA;*.pft": several wildcard patterns separated by
// ";", matched against a file name without regard to letter case.
class NamePattern {
public:
    explicit NamePattern(const QString& patterns);
    bool Matches(const QString& name) const;

private:
    QList<QRegularExpression> patterns_;
};

// `path` made absolute and clean, with "/" separators (Qt's own form).
QString CleanFolderPath(const QString& path);

} // namespace kestrava
