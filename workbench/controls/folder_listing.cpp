#include "controls/folder_listing.h"

#include "base/file_paths.h"
#include "base/workbench_messages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kestrava {
namespace {

bool IsHidden(const QString& folder, const QString& name)
{
#ifdef _WIN32
    return QFileInfo(QDir(folder).filePath(name)).isHidden();
#else
    Q_UNUSED(folder);
    return name.startsWith(QLatin1Char('.'));
#endif
}

} // namespace

bool ReadFolder(const QString& folder, FolderListing& listing, QString& reason)
{
    FolderListing read;
    std::error_code error;
    std::filesystem::directory_iterator it(FileSystemPath(folder), error);
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        const QString name = FromFileSystemName(it->path().filename());
        if (IsHidden(folder, name))
            continue;
        // A link counts as what it points to; a broken link is neither.
        std::error_code kindError;
        if (it->is_directory(kindError))
            read.folders.append(name);
        else if (it->is_regular_file(kindError))
            read.files.append(name);
    }
    if (error) {
        reason = workbench_messages::ReadReason(error);
        return false;
    }
    SortNamesForDisplay(read.folders);
    SortNamesForDisplay(read.files);
    listing = std::move(read);
    return true;
}

void SortNamesForDisplay(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int ignoringCase = QString::compare(a, b, Qt::CaseInsensitive);
        return ignoringCase != 0 ? ignoringCase < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
}

NamePattern::NamePattern(const QString& patterns)
{
    for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        patterns_.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                            QRegularExpression::CaseInsensitiveOption));
    }
}

bool NamePattern::Matches(const QString& name) const
{
    // Regular expressions match no text that holds a lone surrogate: a byte
    // of a name that is no valid UTF-8 is matched as one character of its own.
    QString text = name;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (IsEscapedByte(name, at))
            text[at] = QChar::ReplacementCharacter;
    }
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&text](const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); });
}

QString CleanFolderPath(const QString& path)
{
    const QString forward = QDir::fromNativeSeparators(path);
#ifndef _WIN32
    // Cleaned as text: Qt's own reading of a path through the file system
    // loses the bytes of a name that is no valid UTF-8. A relative path lies
    // below the current folder as its name is.
    if (!QDir::isRelativePath(forward))
        return QDir::cleanPath(forward);
    if (const QString current = CurrentFolderPath(); !current.isEmpty())
        return QDir::cleanPath(current + QLatin1Char('/') + forward);
#endif
    return QDir::cleanPath(QFileInfo(forward).absoluteFilePath());
}

} // namespace kestrava
