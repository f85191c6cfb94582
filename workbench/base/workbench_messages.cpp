/*
 * Builds the workbench's own user-facing texts from Qt string templates, with file and folder
 * names wrapped in double quotes by Quoted. Reasons for failed reads and writes come from the
 * formats library's messages whenever the error carries an errno value. Texts coming back from
 * that library pass through Words, which decodes them with FromRoutineText, so the bytes of a name
 * that is not valid UTF-8 survive as escaped characters. Texts sent into the library are encoded
 * with RoutineText first. The functions keep no state and can be called in any order.
 */
#include "base/workbench_messages.h"

#include "base/file_paths.h"
#include "formats/messages.h"

namespace kestrava::workbench_messages {
namespace {

// Nothing inside `text` is escaped: a name that itself holds a '"' shows it unchanged between the
// quotes.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The file names in the formats library's texts are kept byte for byte.
QString Words(const std::string& text)
{
    // FromRoutineText is used rather than a plain UTF-8 decode, so each invalid byte becomes a
    // lone U+DC80 to U+DCFF character and a message that names such a file still leads back to its
    // exact bytes.
    return FromRoutineText(text);
}

// The formats library's reasons speak of errno values; other categories
// (none on POSIX) keep the system's words.
bool IsErrno(const std::error_code& error)
{
#ifdef _WIN32
    // On Windows the system category carries Win32 codes, not errno values, so only the generic
    // category is worded by the formats library.
    return error.category() == std::generic_category();
#else
    // On POSIX both the generic and the system category hold errno values, so both go to the
    // library's wording.
    return error.category() == std::generic_category() || error.category() == std::system_category();
#endif
}

} // namespace

QString ReadReason(const std::error_code& error)
{
    // For example, an errno error is worded by messages::ReadReason from its integer value, while
    // an error of any other category keeps the text of its own message().
    return IsErrno(error) ? Words(messages::ReadReason(error.value())) : Words(error.message());
}

QString WriteReason(const std::error_code& error)
{
    // Errno values go through the int overload, so both overloads end in messages::WriteReason.
    return IsErrno(error) ? WriteReason(error.value()) : Words(error.message());
}

QString WriteReason(int error)
{
    return Words(messages::WriteReason(error));
}

QString UnreadableFolder(const QString& folder, const QString& reason)
{
    // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the folder's name is not
    // replaced a second time.
    return QStringLiteral("The folder %1 cannot be read (%2).").arg(Quoted(folder), reason);
}

QString UnreadableDrive(const QString& root, const QString& reason)
{
    return QStringLiteral("The drive %1 cannot be read (%2).").arg(Quoted(root), reason);
}

QString CannotProcess(const QString& name, const QString& what)
{
    return QStringLiteral("Cannot process %1: %2").arg(Quoted(name), what);
}

QString NoName()
{
    // This and the short texts below are lower-case fragments without a full stop. They fill the
    // reason slot of CannotProcess or of MemberLeftOut's parentheses.
    return QStringLiteral("it has no name");
}

QString BeginsWith(const QString& separator)
{
    return QStringLiteral("it begins with ") + Quoted(separator);
}

QString HoldsDrive(const QString& drive)
{
    return QStringLiteral("it holds the drive ") + Quoted(drive);
}

QString HasDotDotLevel()
{
    return QStringLiteral("it has a level \"..\"");
}

QString NamesAFolder()
{
    return QStringLiteral("it names a folder, not a file");
}

QString WrittenBeforeInRun(const QString& target)
{
    return QStringLiteral("it would be written over %1, which a member before it wrote").arg(Quoted(target));
}

QString RefusedByConversion(const QString& message)
{
    // Said inside the parentheses of the list's line, without its own full stop.
    const QString said = message.endsWith(QLatin1Char('.')) ? message.chopped(1) : message;
    // Only one trailing full stop is dropped. For example, "bad header." becomes "\"PBMP -> BMP\"
    // refused it: bad header".
    return QStringLiteral("\"PBMP -> BMP\" refused it: ") + said;
}

QString WouldReplaceTheVolume()
{
    return QStringLiteral("its file would be the volume it is read from");
}

QString CannotCreateFolder(const QString& folder, const QString& reason)
{
    return QStringLiteral("Cannot create the folder %1: %2.").arg(Quoted(folder), reason);
}

QString FileInTheWay()
{
    return QStringLiteral("a file of that name is in the way");
}

QString CannotWriteTemporary(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write the temporary file %1: %2.").arg(Quoted(path), reason);
}

QString NoFreeTemporaryName(const QString& folder, const QString& first, const QString& last)
{
    return QStringLiteral("Cannot write a temporary file in %1: every name from %2 to %3 is taken.")
        .arg(Quoted(folder), Quoted(first), Quoted(last));
}

QString CannotDeleteTemporary(const QString& path, const QString& reason)
{
    // Both texts are encoded back to bytes so that the library composes the sentence around them,
    // then decoded again, so a name's invalid bytes make the round trip intact.
    return Words(messages::CannotDeleteTemporary(RoutineText(path), RoutineText(reason)));
}

QString OutputCannotBeReplaced(const QString& path, ReplaceRefusal refusal)
{
    // The library words the refusal through ReplaceRefusalReason, and builds the whole sentence
    // around the encoded path.
    return Words(messages::CannotWrite(RoutineText(path), ReplaceRefusalReason(refusal)));
}

QString VolumeChangedSinceListed(const QString& path)
{
    return QStringLiteral("The volume %1 has changed since it was listed. Select it in the list of files again "
                          "to list its members anew.")
        .arg(Quoted(path));
}

QString ExtractionStopped(const QString& failure)
{
    // The blank line sets the failure apart from the closing note.
    return failure + QStringLiteral("\n\nThe extraction stopped there; the members written before it are kept.");
}

QString MembersLeftOutHeading(qsizetype count, bool allOutside)
{
    // A count of 1 takes the singular. For example, a count of 3 with allOutside gives "3 members
    // were not extracted, because their names would lead outside the output folder:".
    if (allOutside)
        return count == 1 ? QStringLiteral("1 member was not extracted, because its name would lead outside the "
                                           "output folder:")
                          : QStringLiteral("%1 members were not extracted, because their names would lead outside "
                                           "the output folder:")
                                .arg(count);
    return count == 1 ? QStringLiteral("1 member was not extracted:")
                      : QStringLiteral("%1 members were not extracted:").arg(count);
}

QString MemberLeftOut(const QString& name, const QString& reason, bool outside, bool allOutside)
{
    // When the heading already says that every member lies outside, the line leaves that out.
    // Otherwise an outside member's reason is prefixed with it.
    if (outside && !allOutside)
        return QStringLiteral("%1 (its name would lead outside the output folder: %2)").arg(name, reason);
    return QStringLiteral("%1 (%2)").arg(name, reason);
}

QString MoreMembersLeftOut(qsizetype more)
{
    // For example, 4 gives "and 4 more.".
    return QStringLiteral("and %1 more.").arg(more);
}

QString CannotShowPicture(const QString& name, std::int32_t width, std::int32_t height)
{
    return QStringLiteral("Cannot show %1: its bitmap of %2 x %3 pixels cannot be loaded.")
        .arg(Quoted(name))
        .arg(width)
        .arg(height);
}

QString BrowserRefusesRoot()
{
    // Shown when BrowserEngineRefusal finds the effective user to be root and the sandbox still
    // on.
    return QStringLiteral("Web pages cannot be shown while Kestrava runs as root: the browser's sandbox "
                          "does not run for root. Start Kestrava as an ordinary user.");
}

} // namespace kestrava::workbench_messages
