/*
 * Converts between Qt strings and the names and text that the file system and the lower routines
 * take. On Windows it relies on Qt's and the standard library's own conversions. Elsewhere names
 * are raw bytes: DecodeName turns valid UTF-8 into characters and each other byte of 0x80 or above
 * into one code unit from U+DC80 to U+DCFF, and EncodeName turns those units back into the same
 * bytes, so a name that is not UTF-8 survives the round trip. IsEscapedByte and EscapedByte let
 * other code recognise these units, and ShownText turns a name into its readable form.
 */
#include "base/file_paths.h"

#include "formats/shown_name.h"

#include <QDir>
#include <QFile>

#include <system_error>

namespace kestrava {
namespace {

constexpr char16_t EscapeBase = 0xDC00;

#ifndef _WIN32
// Plain UTF-8 chosen by range: U+00E9 becomes C3 A9; callers never pass a surrogate here.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool StartsPair(const QString& text, qsizetype at)
{
    // A high surrogate counts only when a low surrogate follows it; a lone one is handled
    // separately.
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
}

QString DecodeName(std::string_view bytes)
{
    QString text;
    // Each byte yields at most one unit, and a 4-byte sequence yields two, so the byte count is
    // always enough.
    text.reserve(qsizetype(bytes.size()));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            text += QChar(char16_t(lead));
            ++at;
            continue;
        }
        char32_t code = 0;
        // A nonzero length marks a valid sequence and its decoded `code`; zero falls through to
        // the escape.
        if (const int length = ValidUtf8Sequence(bytes, at, code)) {
            // The units themselves: Qt's decoders drop a U+FEFF at the start
            // of what they decode as a byte-order mark.
            if (QChar::requiresSurrogates(code)) {
                text += QChar(QChar::highSurrogate(code));
                text += QChar(QChar::lowSurrogate(code));
            } else {
                text += QChar(char16_t(code));
            }
            at += std::size_t(length);
        } else {
            // Only this byte: the next one may begin a valid sequence.
            text += QChar(char16_t(EscapeBase + lead));
            ++at;
        }
    }
    return text;
}

std::string EncodeName(const QString& text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        // Pairs are checked first, so a low surrogate that follows a high one is never taken for
        // an escaped byte.
        if (StartsPair(text, at)) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(c, text[at + 1]));
            ++at;
        } else if (IsEscapedByte(text, at)) {
            // U+DCE9 gives back the byte E9.
            bytes += char(EscapedByte(c));
        } else if (c.isSurrogate()) {
            // No name reads as this: it has no bytes of its own.
            AppendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            AppendUtf8(bytes, c.unicode());
        }
    }
    return bytes;
}
#endif

} // namespace

std::string RoutinePath(const QString& path)
{
#ifdef _WIN32
    return QFile::encodeName(path).toStdString();
#else
    return EncodeName(path);
#endif
}

std::string RoutineFolder(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    // A separator is added only when the path does not already end in one, so it never doubles.
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return RoutinePath(native);
}

std::filesystem::path FileSystemPath(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(RoutinePath(path));
#endif
}

QString FromFileSystemName(const std::filesystem::path& name)
{
#ifdef _WIN32
    return QString::fromStdWString(name.native());
#else
    return DecodeName(name.native());
#endif
}

QString FromRoutineText(std::string_view bytes)
{
#ifdef _WIN32
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
#else
    return DecodeName(bytes);
#endif
}

std::string RoutineText(const QString& text)
{
#ifdef _WIN32
    return text.toStdString();
#else
    return EncodeName(text);
#endif
}

QString CurrentFolderPath()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // An empty string means the current folder could not be read.
    if (error)
        return {};
    return QDir::fromNativeSeparators(FromFileSystemName(current));
}

bool IsEscapedByte(const QString& text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    // Only U+DC80 to U+DCFF qualify; DC00 to DC7F are never produced, because bytes below 0x80
    // decode as themselves.
    if (c < EscapeBase + 0x80 || c > EscapeBase + 0xFF)
        return false;
    // The low half of a pair is a character's, not a byte's.
    return at == 0 || !text[at - 1].isHighSurrogate();
}

unsigned char EscapedByte(QChar escaped)
{
    // The inverse of the escape: U+DCE9 - 0xDC00 gives 0xE9; `escaped` must pass IsEscapedByte.
    return static_cast<unsigned char>(escaped.unicode() - EscapeBase);
}

// On other systems the name is first encoded back to its stored bytes, so that ShownName works on
// exactly those bytes.
QString ShownText(const QString& text)
{
#ifdef _WIN32
    // "\" separates folders, and only a lone surrogate stands for no character.
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        // U+DCE9 is shown as the text "\xE9"; all other units are copied as they are.
        if (IsEscapedByte(text, at))
            shown += QStringLiteral("\\x%1").arg(QString::number(EscapedByte(text[at]), 16).toUpper());
        else
            shown += text[at];
    }
    return shown;
#else
    // The driver's form, from the name's own bytes; what it gives is valid UTF-8.
    return DecodeName(ShownName(EncodeName(text)));
#endif
}

} // namespace kestrava
