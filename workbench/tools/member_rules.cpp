#include "tools/member_rules.h"

#include "base/file_paths.h"
#include "base/workbench_messages.h"
#include "formats/file_io.h"
#include "tools/forwarding_callbacks.h"

#include <QDir>
#include <QStringDecoder>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;
namespace says = kestrava::workbench_messages;

namespace kestrava {
namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Every failure of the member rules is one of writing into the output folder.
Failure Fails(const QString& message)
{
    return Failure{RoutineText(message), FailureKind::CannotWrite};
}

// Writes all of `bytes` to `fd`; false with errno set when the system refused.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            // No progress and no reason from the system: the disk took nothing more.
            errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(std::size_t(written));
    }
    return true;
}

// Creates `path` only when no file of that name exists and fills it: -1 with
// errno set (EEXIST: the name is taken) when that cannot be done.
int WriteNewFile(const QString& path, std::span<const std::uint8_t> bytes)
{
    const std::string name = RoutinePath(path);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    const bool written = WriteAll(fd, bytes);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written)
        error = errno;
    if (error == 0)
        return 0;
    ::unlink(name.c_str());
    errno = error;
    return -1;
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
    // A U+FEFF at the start is part of the name, not a byte-order mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(QByteArrayView(stored.data(), qsizetype(stored.size())));
    if (!utf8.hasError())
        return text;
    return FromCodePage1252(stored);
}

std::optional<QString> WhyLeadsOutside(const QString& Name)
{
    if (Name.isEmpty())
        return says::NoName();
    if (IsSeparator(Name.front()))
        return says::BeginsWith(Name.left(1));
    qsizetype start = 0;
    QStringView last;
    while (start <= Name.size()) {
        qsizetype end = start;
        while (end < Name.size() && !IsSeparator(Name[end]))
            ++end;
        const QStringView level = QStringView(Name).mid(start, end - start);
        if (level.size() >= 2 && level[0].isLetter() && level[0].unicode() < 0x80 && level[1] == QLatin1Char(':'))
            return says::HoldsDrive(level.left(2).toString());
        if (level == QLatin1String(".."))
            return says::HasDotDotLevel();
        last = level;
        start = end + 1;
    }
    if (last.isEmpty() || last == QLatin1String("."))
        return says::NamesAFolder();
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
        // Looked at without its last separator: with it, a file there reads as no folder and no file.
        const fs::path path = FileSystemPath(folder.chopped(1));
        std::error_code ec;
        if (fs::is_directory(path, ec))
            continue;
        if (fs::exists(fs::symlink_status(path, ec)))
            return Fails(says::CannotCreateFolder(folder, says::FileInTheWay()));
        if (!fs::create_directory(path, ec) && ec)
            return Fails(says::CannotCreateFolder(folder, says::WriteReason(ec)));
    }
    return Done{};
}

bool EndsInBmp(const QString& Name)
{
    return Name.size() >= 3 && Name.right(3).compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> TargetProblem(const QString& path)
{
    // The formats library's own rule, so that START refuses exactly what the
    // write would, before any of the member's bytes go anywhere.
    if (auto refusal = WhyNotReplaceable(RoutinePath(path)))
        return says::OutputCannotBeReplaced(path, *refusal);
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
        if (WriteNewFile(path, bytes) == 0)
            return path;
        if (errno != EEXIST)
            return Fails(says::CannotWriteTemporary(path, says::WriteReason(errno)));
    }
    return Fails(says::NoFreeTemporaryName(OutDir, wanted, TemporaryCandidate(wanted, Attempts - 1)));
}

Status RemoveTemporaryFile(const QString& path)
{
    std::error_code ec;
    if (!fs::remove(FileSystemPath(path), ec) && ec)
        return Fails(says::CannotDeleteTemporary(path, says::WriteReason(ec)));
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
    const bool allOutside =
        std::all_of(skipped.begin(), skipped.end(), [](const SkippedMember& member) { return member.LeadsOutside; });
    QString text = says::MembersLeftOutHeading(skipped.size(), allOutside);
    for (qsizetype i = 0; i < std::min(Named, skipped.size()); ++i)
        text += QLatin1Char('\n') + says::MemberLeftOut(skipped[i].Name, skipped[i].Reason, skipped[i].LeadsOutside,
                                                         allOutside);
    if (skipped.size() > Named)
        text += QLatin1Char('\n') + says::MoreMembersLeftOut(skipped.size() - Named);
    return text;
}

std::string RunOutputs::Key(const QString& path)
{
    return FileSystemPath(path).lexically_normal().native();
}

bool RunOutputs::Has(const QString& path) const
{
    return written_.contains(Key(path));
}

void RunOutputs::Add(const QString& path)
{
    written_.insert(Key(path));
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{.Device = std::uint64_t(status.st_dev),
                        .Inode = std::uint64_t(status.st_ino),
                        .Size = std::int64_t(status.st_size),
                        .ModifiedSeconds = std::int64_t(status.st_mtim.tv_sec),
                        .ModifiedNanoseconds = std::int64_t(status.st_mtim.tv_nsec)};
}

namespace {

Failure ChangedSinceListed(const std::string& VolPath)
{
    return Failure{RoutineText(says::VolumeChangedSinceListed(FromRoutineText(VolPath))), FailureKind::RefusedInput};
}

bool SameInode(const FileIdentity& one, const FileIdentity& other)
{
    return one.Device == other.Device && one.Inode == other.Inode;
}

} // namespace

Status StillAsListed(const std::string& VolPath, const std::optional<FileIdentity>& listed)
{
    const auto now = IdentityOf(VolPath);
    if (!listed || !now || *now != *listed)
        return ChangedSinceListed(VolPath);
    return Done{};
}

Result<FileBytes> ReadListedMember(const std::string& VolPath, const std::optional<FileIdentity>& listed,
                                   const VolDirectoryEntry& Entry)
{
    auto Bytes = ReadVolMemberBytes(VolPath, Entry);
    // Looked at once the bytes are read: the path still leads to the listed
    // volume afterwards, so they came from it. A file shortened in place keeps
    // the read's own words for it.
    if (!Bytes) {
        const auto now = IdentityOf(VolPath);
        if (listed && now && !SameInode(*now, *listed))
            return ChangedSinceListed(VolPath);
        return Bytes;
    }
    if (auto same = StillAsListed(VolPath, listed); !same)
        return same.failure();
    return Bytes;
}

std::optional<SkippedMember> WhyLeftOut(const ExtractionRun& run, const QString& Name)
{
    if (auto why = WhyLeadsOutside(Name))
        return SkippedMember{Name, *why};
    const QString target = MemberPath(run.OutDir, Name);
    if (run.Written.Has(target))
        return SkippedMember{Name, says::WrittenBeforeInRun(target), false};
    // Written whole and renamed, it would take the volume's place: the volume would be lost.
    if (SameFile(RoutinePath(target), run.VolPath))
        return SkippedMember{Name, says::WouldReplaceTheVolume(), false};
    return std::nullopt;
}

namespace {

// What became of a member that did not fail: written (nothing), or left out and why.
using Outcome = std::optional<SkippedMember>;

// The callbacks of a conversion of a member's temporary file: the user chose
// the member, not that file, so every message names the member as listed.
// The routines quote every path they name, so the quoted path is what is replaced.
class MemberMessages : public ForwardingCallbacks {
public:
    MemberMessages(FormatCallbacks& shown, const QString& temporary, const QString& Name)
        : ForwardingCallbacks(shown), temporary_(Quoted(RoutinePath(temporary))), name_(Quoted(RoutineText(Name)))
    {
    }

    // `text` with the temporary file's name, as the routine quotes it, replaced by the member's.
    std::string Named(std::string text) const
    {
        for (std::size_t at = text.find(temporary_); at != std::string::npos;
             at = text.find(temporary_, at + name_.size()))
            text.replace(at, temporary_.size(), name_);
        return text;
    }

    void ShowMessage(const std::string& Text) override { Next().ShowMessage(Named(Text)); }
    bool ConfirmReplace(const std::string& Prompt) override { return Next().ConfirmReplace(Named(Prompt)); }

private:
    static std::string Quoted(const std::string& text) { return '"' + text + '"'; }

    std::string temporary_;
    std::string name_;
};

// The callbacks of a conversion, its last message held back until the
// routine goes on or returns: a routine that tells why it cannot write has
// told the run's one stopping message, which START shows itself.
class HeldMessage : public ForwardingCallbacks {
public:
    using ForwardingCallbacks::ForwardingCallbacks;
    ~HeldMessage() override { Release(); }

    void ShowMessage(const std::string& Text) override
    {
        Release();
        held_ = Text;
    }

    // Shows the held message, unless it is the one that `dropped` carries.
    void Release(const Failure* dropped = nullptr)
    {
        if (auto text = std::exchange(held_, std::nullopt); text && !(dropped && dropped->message == *text))
            Shown().ShowMessage(*text);
    }

private:
    // Whatever the routine does next comes after the message it showed.
    FormatCallbacks& Next() override
    {
        Release();
        return Shown();
    }

    std::optional<std::string> held_;
};

// What to tell when writing a member's bytes failed: that the volume became
// shorter while they were read, when it did (the write then met pages that
// were gone), else the write's own failure.
Failure VolumeFirst(const FileBytes& bytes, const Failure& failure)
{
    if (auto whole = bytes.Whole(); !whole)
        return whole.failure();
    return failure;
}

// A failure that stops the run, and the temporary file that stayed after
// it when it could not be deleted: the user is told of both.
Failure AndTemporaryLeft(Failure failure, const Status& removed)
{
    if (!removed)
        failure.message += "\n" + removed.error();
    return failure;
}

// The member's bytes through a temporary file at the top of the output
// folder, turned into a bitmap under the member's name. A member that the
// conversion refused has been told and comes back as left out; one it
// cannot write, or bytes of a volume that became shorter, are failures.
Result<Outcome> ConvertMember(ExtractionRun& run, const FileBytes& bytes, const QString& Name, const QString& target)
{
    // Found before the member's bytes are written anywhere; a member written
    // byte for byte meets the same rule in WriteFileReplacing itself.
    if (auto blocked = TargetProblem(target))
        return Fails(*blocked);
    if (run.BeforeWrite)
        run.BeforeWrite(bytes.bytes().size());
    auto temporary = WriteTemporaryFile(run.OutDir, QStringLiteral("temp.bmp"), bytes.bytes(), {target});
    if (!temporary)
        return VolumeFirst(bytes, temporary.failure());
    run.TemporaryPath = *temporary;
    // The temporary file holds what was read: only a volume still whole vouches for it.
    if (auto whole = bytes.Whole(); !whole)
        return AndTemporaryLeft(whole.failure(), RemoveTemporaryFile(run.TemporaryPath));
    MemberMessages named(run.Callbacks, run.TemporaryPath, Name);
    HeldMessage callbacks(named);
    const auto converted =
        ConvertPbmpToBmp(RoutinePath(run.TemporaryPath), RoutinePath(target), run.PaletteFolder, callbacks);
    const bool cannotWrite = !converted && converted.kind() == FailureKind::CannotWrite;
    callbacks.Release(cannotWrite ? &converted.failure() : nullptr);
    Status removed = RemoveTemporaryFile(run.TemporaryPath);
    if (cannotWrite)
        return AndTemporaryLeft(Failure{named.Named(converted.error()), FailureKind::CannotWrite}, removed);
    if (!removed)
        return removed.failure();
    if (!converted)
        return Outcome(SkippedMember{
            Name, says::RefusedByConversion(FromRoutineText(named.Named(converted.error()))), false});
    return Outcome();
}

} // namespace

Result<std::optional<SkippedMember>> ExtractMember(ExtractionRun& run, const VolDirectoryEntry& Entry,
                                                   const QString& Name)
{
    auto Bytes = ReadListedMember(run.VolPath, run.Listed, Entry);
    if (!Bytes)
        return Bytes.failure();
    if (auto made = CreateMemberFolders(run.OutDir, Name); !made)
        return made.failure();
    if (run.Announce)
        run.Announce(Name);
    const QString target = MemberPath(run.OutDir, Name);
    if (run.ConvertBitmaps && EndsInBmp(Name)) {
        auto converted = ConvertMember(run, *Bytes, Name, target);
        if (!converted || *converted)
            return converted;
    } else {
        if (run.BeforeWrite)
            run.BeforeWrite(Bytes->bytes().size());
        // Whole, then renamed over any older file of that name, and only while the volume is whole.
        if (auto written = WriteFileReplacing(RoutinePath(target), Bytes->bytes(), &*Bytes); !written)
            return written.failure();
    }
    run.Written.Add(target);
    return Outcome();
}

namespace {

// Read through the routines' path, not Qt's: Qt's own encoding of a name would
// lose the bytes of a folder whose name is no valid UTF-8.
bool LoadPicture(QImage& picture, const QString& path)
{
    auto bytes = ReadFileBytes(RoutinePath(path));
    return bytes && picture.loadFromData(bytes->data(), int(std::min<std::size_t>(bytes->size(), INT_MAX)), "BMP");
}

} // namespace

MemberPicture TurnMemberIntoPicture(PreviewJob& job, const VolDirectoryEntry& Entry, const QString& Name)
{
    // Whatever goes wrong, there is no picture rather than another member's.
    MemberPicture shown;
    auto tell = [&job](const std::string& message) { job.Tell(FromRoutineText(message)); };
    auto Bytes = ReadListedMember(job.VolPath, job.Listed, Entry);
    if (!Bytes) {
        tell(Bytes.error());
        return shown;
    }
    auto member = WriteTemporaryFile(job.OutDir, QStringLiteral("temp1.bmp"), Bytes->bytes());
    if (!member) {
        tell(VolumeFirst(*Bytes, member.failure()).message);
        return shown;
    }
    job.TemporaryPath = *member;
    // The temporary file holds what was read: only a volume still whole vouches for it.
    const Status whole = Bytes->Whole();
    // Taken empty beforehand, so that the conversion replaces only a file of its own.
    auto bitmap = whole ? WriteTemporaryFile(job.OutDir, QStringLiteral("temp2.bmp"), {}, {*member})
                        : Result<QString>(whole.failure());
    if (!bitmap) {
        tell(bitmap.error());
    } else {
        MemberMessages named(job.Callbacks, *member, Name);
        const auto size = ConvertPbmpToBmp(RoutinePath(*member), RoutinePath(*bitmap), job.PaletteFolder, named);
        if (size && LoadPicture(shown.Picture, *bitmap))
            shown.Size = *size;
        else if (size)
            job.Tell(says::CannotShowPicture(Name, size->Width, size->Height));
    }
    if (auto removed = RemoveTemporaryFile(*member); !removed)
        tell(removed.error());
    if (auto removed = bitmap ? RemoveTemporaryFile(*bitmap) : Status(Done{}); !removed)
        tell(removed.error());
    if (shown.Size == BitmapSize{})
        shown.Picture = QImage();
    return shown;
}

} // namespace kestrava
