#include "tools/member_rules.h"

#include "tools/tool_window.h"

#include <QDir>
#include <QStringDecoder>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace kestrava {
namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

fs::path FileSystemPath(const QString& path)
{
    return fs::path(RoutinePath(path));
}

// The characters that code page 1252 puts at 0x80 to 0x9F (0 where it has none).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString FromCodePage1252(const std::string& stored)
{
    QString text;
    text.reserve(qsizetype(stored.size()));
    for (const char byte : stored) {
        const auto code = static_cast<unsigned char>(byte);
        const char16_t high = code >= 0x80 && code < 0xA0 ? Cp1252High[code - 0x80] : 0;
        // A byte the code page leaves unassigned keeps its own value.
        text.append(QChar(high ? high : char16_t(code)));
    }
    return text;
}

} // namespace

QString MemberNameText(const std::string& stored)
{
    const bool plain = std::all_of(stored.begin(), stored.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (plain)
        return QString::fromLatin1(stored.data(), qsizetype(stored.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(stored.data(), qsizetype(stored.size())));
    if (!utf8.hasError())
        return text;
    return FromCodePage1252(stored);
}

std::optional<QString> WhyLeadsOutside(const QString& Name)
{
    if (Name.isEmpty())
        return QStringLiteral("it has no name");
    if (IsSeparator(Name.front()))
        return QStringLiteral("it begins with ") + Quoted(Name.left(1));
    qsizetype start = 0;
    QStringView last;
    while (start <= Name.size()) {
        qsizetype end = start;
        while (end < Name.size() && !IsSeparator(Name[end]))
            ++end;
        const QStringView level = QStringView(Name).mid(start, end - start);
        if (level.size() >= 2 && level[0].isLetter() && level[0].unicode() < 0x80 && level[1] == QLatin1Char(':'))
            return QStringLiteral("it holds the drive ") + Quoted(level.left(2).toString());
        if (level == QLatin1String(".."))
            return QStringLiteral("it has a level \"..\"");
        last = level;
        start = end + 1;
    }
    if (last.isEmpty() || last == QLatin1String("."))
        return QStringLiteral("it names a folder, not a file");
    return std::nullopt;
}

QString MemberPath(const QString& OutDir, const QString& Name)
{
    QString path = OutDir + Name;
    const QChar separator = QDir::separator();
    for (qsizetype i = OutDir.size(); i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            path[i] = separator;
    }
    return path;
}

Status CreateMemberFolders(const QString& OutDir, const QString& Name)
{
    if (WhyLeadsOutside(Name))
        return Done{};
    // Each level up to and including its separator, outermost first.
    for (qsizetype at = 0; at < Name.size(); ++at) {
        if (!IsSeparator(Name[at]))
            continue;
        const QString folder = MemberPath(OutDir, Name.left(at + 1));
        const fs::path path = FileSystemPath(folder);
        std::error_code ec;
        if (fs::is_directory(path, ec))
            continue;
        if (fs::exists(fs::symlink_status(path, ec)))
            return Failure{"Cannot create the folder " + Quoted(folder).toStdString() +
                           ": a file of that name is in the way"};
        if (!fs::create_directory(path, ec) && ec)
            return Failure{"Cannot create the folder " + Quoted(folder).toStdString() + ": " + ec.message()};
    }
    return Done{};
}

bool EndsInBmp(const QString& Name)
{
    return Name.size() >= 3 && Name.right(3).compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> TargetProblem(const QString& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(FileSystemPath(path), ec);
    if (ec || !fs::exists(status))
        return std::nullopt;
    if (fs::is_directory(status))
        return "Cannot write " + Quoted(path) + ": a folder of that name exists";
    constexpr auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((status.permissions() & writable) == fs::perms::none)
        return "Cannot write " + Quoted(path) + ": the file is read-only";
    return std::nullopt;
}

QString TemporaryCandidate(const QString& wanted, int attempt)
{
    if (attempt <= 0)
        return wanted;
    const qsizetype dot = wanted.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? wanted : wanted.left(dot);
    const QString ending = dot < 0 ? QString() : wanted.mid(dot);
    return stem + QLatin1Char('_') + QString::number(attempt) + ending;
}

Result<QString> WriteTemporaryFile(const QString& OutDir, const QString& wanted, std::span<const std::uint8_t> bytes,
                                   const QStringList& avoid)
{
    // Enough tries for any folder a person keeps; past them something else is wrong.
    constexpr int Attempts = 1000;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const QString path = MemberPath(OutDir, TemporaryCandidate(wanted, attempt));
        if (avoid.contains(path, Qt::CaseInsensitive))
            continue;
        // Created only when no file of that name exists: nothing is ever replaced.
        std::FILE* file = std::fopen(RoutinePath(path).c_str(), "wbx");
        if (!file) {
            if (errno == EEXIST)
                continue;
            return Failure{"Cannot write the temporary file " + Quoted(path).toStdString() + ": " +
                           std::strerror(errno)};
        }
        const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        std::string reason = written ? std::string() : std::strerror(errno);
        const bool closed = std::fclose(file) == 0;
        if (written && !closed)
            reason = std::strerror(errno);
        if (!written || !closed) {
            std::remove(RoutinePath(path).c_str());
            return Failure{"Cannot write the temporary file " + Quoted(path).toStdString() + ": " + reason};
        }
        return path;
    }
    return Failure{"Cannot write a temporary file in " + Quoted(OutDir).toStdString() + ": every name from " +
                   Quoted(wanted).toStdString() + " to " +
                   Quoted(TemporaryCandidate(wanted, Attempts - 1)).toStdString() + " is taken"};
}

Status RemoveTemporaryFile(const QString& path)
{
    std::error_code ec;
    if (!fs::remove(FileSystemPath(path), ec) && ec)
        return Failure{"Cannot delete the temporary file " + Quoted(path).toStdString() + ": " + ec.message()};
    return Done{};
}

QSize ZoomedPictureSize(BitmapSize picture, int zoom)
{
    // A widget can be no larger than this; a picture so large cannot be shown whole anyway.
    static constexpr std::int64_t Largest = QWIDGETSIZE_MAX;
    auto side = [zoom](std::int32_t pixels) {
        return int(std::clamp(std::int64_t(std::max(pixels, 0)) * std::max(zoom, 0), std::int64_t(0), Largest));
    };
    return QSize(side(picture.Width), side(picture.Height));
}

QSize PreviewOuterSize(QSize inside, QMargins frame)
{
    return inside.grownBy(frame);
}

QString SkippedMembersMessage(const QList<SkippedMember>& skipped)
{
    constexpr qsizetype Named = 10;
    QString text = skipped.size() == 1
                       ? QStringLiteral("1 member was not extracted, because its name would lead outside the "
                                        "output folder:")
                       : QString::number(skipped.size()) +
                             QStringLiteral(" members were not extracted, because their names would lead outside "
                                            "the output folder:");
    for (qsizetype i = 0; i < std::min(Named, skipped.size()); ++i)
        text += QLatin1Char('\n') + skipped[i].Name + QStringLiteral(" (") + skipped[i].Reason + QLatin1Char(')');
    if (skipped.size() > Named)
        text += QStringLiteral("\nand ") + QString::number(skipped.size() - Named) + QStringLiteral(" more.");
    return text;
}

} // namespace kestrava
