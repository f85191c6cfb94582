#pragma once

// Every text the workbench shows of its own, in plain words; the reasons for
// a failing file are the formats library's.

#include "formats/file_io.h"

#include <QString>

#include <cstdint>
#include <system_error>

namespace kestrava::workbench_messages {

// Why a file or folder could not be read or written, from the system's error.
QString ReadReason(const std::error_code& error);
QString WriteReason(const std::error_code& error);
// The same from an errno value.
QString WriteReason(int error);

// The drive and folder lists.
QString UnreadableFolder(const QString& folder, const QString& reason);
QString UnreadableDrive(const QString& root, const QString& reason);

// A batch step that failed in a way the routine did not tell.
QString CannotProcess(const QString& name, const QString& what);

// Why a member's name leads outside the output folder, or to no file in it.
QString NoName();
QString BeginsWith(const QString& separator);
QString HoldsDrive(const QString& drive);
QString HasDotDotLevel();
QString NamesAFolder();
// Why a member is left out although its name is sound.
QString WrittenBeforeInRun(const QString& target);
// Why a member is not extracted although START read it: "PBMP -> BMP" told `message`.
QString RefusedByConversion(const QString& message);
// A member whose output file is the volume it is read from.
QString WouldReplaceTheVolume();

// The member folders and the temporary files.
QString CannotCreateFolder(const QString& folder, const QString& reason);
QString FileInTheWay();
QString CannotWriteTemporary(const QString& path, const QString& reason);
QString NoFreeTemporaryName(const QString& folder, const QString& first, const QString& last);
QString CannotDeleteTemporary(const QString& path, const QString& reason);
// An output that cannot be replaced at all, in the formats library's words.
QString OutputCannotBeReplaced(const QString& path, ReplaceRefusal refusal);

// The volume at `path` is another file, or was written, since it was listed.
QString VolumeChangedSinceListed(const QString& path);

// The end of a START that stopped at `failure`.
QString ExtractionStopped(const QString& failure);
// The members that START left out: every one of `count` lies outside the
// output folder, or some were left out for other reasons.
QString MembersLeftOutHeading(qsizetype count, bool allOutside);
// A member left out and why, in the list below that heading.
QString MemberLeftOut(const QString& name, const QString& reason, bool outside, bool allOutside);
QString MoreMembersLeftOut(qsizetype more);

// The preview.
QString CannotShowPicture(const QString& name, std::int32_t width, std::int32_t height);

// A web page asked for while the program runs as root.
QString BrowserRefusesRoot();

} // namespace kestrava::workbench_messages
