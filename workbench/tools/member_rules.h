#pragma once

// The rules of the volume extractor and its preview that need no window:
// where a member goes, which names are refused, the temporary files, the
// preview's size, and the two jobs on one member: extracting it and turning
// it into a picture.

#include "formats/conversions.h"
#include "formats/result.h"
#include "formats/volume.h"

#include <QImage>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

namespace kestrava {

// A member's name is a path below the output folder. Its levels are separated
// by "\" as stored; "/" separates them too, since the file system would.

// The member's name as text: UTF-8 when its bytes are that, else the Windows
// code page the game's tools wrote (1252), so that no name loses a letter
// (a U+FEFF at its start included).
QString MemberNameText(const std::string& stored);

// Why the name would lead outside the output folder, or to no file inside
// it: it begins with a separator, a level holds a drive ("C:"), a level is
// "..", or it ends in a separator (or "."); nothing when the name is sound.
std::optional<QString> WhyLeadsOutside(const QString& Name);

// `OutDir` (ending in a separator) followed by the name, its levels in the
// platform's separator.
QString MemberPath(const QString& OutDir, const QString& Name);

// Creates every folder level of the name below `OutDir` that does not exist,
// outermost first; leaves existing folders alone and creates nothing for a
// name that leads outside. A level that cannot be created stops with a
// failure naming the folder and the reason.
Status CreateMemberFolders(const QString& OutDir, const QString& Name);

// The last three characters of the name, in any case, are "bmp".
bool EndsInBmp(const QString& Name);

// Why nothing may replace what is at `path`, by the formats library's rule
// (WhyNotReplaceable): a folder, anything else that is no ordinary file (a
// device, a named pipe, a socket), a file that the user may not write, or a
// link that the system would not follow; nothing when it can be written or
// nothing is there.
std::optional<QString> TargetProblem(const QString& path);

// The name of the attempt-th try at a temporary file named like `wanted`:
// the name itself first, then "temp_1.bmp", "temp_2.bmp" and so on.
QString TemporaryCandidate(const QString& wanted, int attempt);

// Creates a new file in `OutDir` named like `wanted` that no file there has
// (and that is none of `avoid`, full paths compared without regard to case),
// holding exactly `bytes`; never replaces a file. Gives its path.
Result<QString> WriteTemporaryFile(const QString& OutDir, const QString& wanted,
                                   std::span<const std::uint8_t> bytes, const QStringList& avoid = {});

// Deletes a temporary file; a failure names it and says why.
Status RemoveTemporaryFile(const QString& path);

// The preview's sizing rule: the picture `w` x `h` enlarged `zoom` times, for
// Image1 and for the preview window's inside.
QSize ZoomedPictureSize(BitmapSize picture, int zoom);
// The preview window's outer size: the inside and the frame that Qt draws around it.
QSize PreviewOuterSize(QSize inside, QMargins frame);

// What tells the volume that was listed from another file put at its path
// since, and from itself written since.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of the file that `path` leads to; nothing when it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// Done while `VolPath` still leads to the volume `listed` names, unwritten
// since; otherwise the failure that says it changed since it was listed.
Status StillAsListed(const std::string& VolPath, const std::optional<FileIdentity>& listed);

// A stored member's bytes, read only from the volume that was listed: from
// another file put in its place, or from it written since, nothing. A volume
// that became shorter in place tells so by the read's own failure.
Result<FileBytes> ReadListedMember(const std::string& VolPath, const std::optional<FileIdentity>& listed,
                                   const VolDirectoryEntry& Entry);

// Members that START did not extract, with the reason for each: their names
// lead outside the output folder, their file was written by a member before
// them or is the volume itself, or "PBMP -> BMP" refused them.
struct SkippedMember {
    QString Name;
    QString Reason;
    bool LeadsOutside = true;
};
// One message for a run: the first ten by name, then how many more.
QString SkippedMembersMessage(const QList<SkippedMember>& skipped);

// The files that one START has written, so that no member of the run writes
// over another's: "a\b", "a/b" and "a//b" are one file; "A" and "a" are two.
class RunOutputs {
public:
    bool Has(const QString& path) const;
    void Add(const QString& path);

private:
    static std::string Key(const QString& path);
    std::unordered_set<std::string> written_;
};

// One START of the extractor: what it reads, where it writes, what it has written.
struct ExtractionRun {
    std::string VolPath;          // as the routines take it
    std::optional<FileIdentity> Listed; // the volume as it was listed
    QString OutDir;               // ends in a separator
    bool ConvertBitmaps = false;  // "PBMP -> BMP"
    std::string PaletteFolder;
    FormatCallbacks& Callbacks;
    // Runs once the member's folders exist, before it is written.
    std::function<void(const QString& Name)> Announce;
    // Runs before each write of the member's bytes, which tells no progress:
    // its file, or the temporary file that its conversion reads.
    std::function<void(std::size_t Bytes)> BeforeWrite;
    RunOutputs Written;
    QString TemporaryPath;        // the temporary file that the conversion read last
};

// Why START leaves the member out without reading it, or nothing.
std::optional<SkippedMember> WhyLeftOut(const ExtractionRun& run, const QString& Name);

// Extracts one member: reads it, creates its folders and writes it under its
// name, through a temporary file and the conversion when it is a bitmap to
// convert. Nothing is written from a volume that became shorter meanwhile,
// nor from one that is no longer the volume listed.
// A member that the conversion refused is no failure: it has told why under
// the member's name, nothing is written, and it comes back as left out so
// that the run goes on. A failure names the file and stops the run.
Result<std::optional<SkippedMember>> ExtractMember(ExtractionRun& run, const VolDirectoryEntry& Entry,
                                                   const QString& Name);

// The preview of one member: its bytes through a temporary file and the
// conversion into a second one, loaded as a picture; both files deleted.
// The conversion's messages name the member as listed, not the file it read.
struct MemberPicture {
    BitmapSize Size; // 0 by 0 when there is no picture
    QImage Picture;
};
struct PreviewJob {
    std::string VolPath;
    std::optional<FileIdentity> Listed; // the volume as it was listed
    QString OutDir; // ends in a separator
    std::string PaletteFolder;
    FormatCallbacks& Callbacks;
    // Told every failure that the conversion did not tell itself.
    std::function<void(const QString& message)> Tell;
    QString TemporaryPath; // the member's temporary file
};
MemberPicture TurnMemberIntoPicture(PreviewJob& job, const VolDirectoryEntry& Entry, const QString& Name);

} // namespace kestrava
