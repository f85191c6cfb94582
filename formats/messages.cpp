/*
 * Builds every text the program shows by joining strings. Whole messages (CannotRead, CannotWrite,
 * Explain, DamagedVolume, NotAVolume, CompressedMember, StoppedAfterForWantOfMemory) quote the
 * path in double quotes and end in a period. The problem and reason functions return lower-case
 * fragments without a final period, meant to sit after a colon in one of those. System error
 * numbers become words through ReadReason or WriteReason, which hand codes they share to
 * CommonReason, and finally to the system's own strerror text; nothing is kept between calls.
 */
#include "messages.h"

#include <cerrno>
#include <cstring>

namespace kestrava::messages {

namespace {

// Shared by WriteReason's EFAULT case and BecameShorterWhileRead, so the two say the same words
// after different subjects.
constexpr const char* ShorterWhileRead = "became shorter while it was read";

// For example a.pbmp becomes "a.pbmp", quotes included; the path is put in unchanged.
std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string Number(std::int64_t value)
{
    return std::to_string(value);
}

// The system's own words, as the middle of a sentence.
std::string SystemWords(int error)
{
    // Copied into a std::string at once, so the fragment does not depend on strerror's buffer
    // after this line.
    std::string words = std::strerror(error);
    // Lower-cases the first letter only when the second is not a capital: "Permission denied"
    // becomes "permission denied", while text opening with two capitals keeps its case. An empty
    // text is returned untouched, and a one-letter text is lowered.
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z' && (words.size() < 2 || words[1] < 'A' || words[1] > 'Z'))
        words[0] = char(words[0] - 'A' + 'a');
    return words;
}

// Reasons that read and write alike.
std::string CommonReason(int error)
{
    // Codes whose words fit a read and a write alike; any code not listed here falls to the
    // system's words.
    switch (error) {
    case ENOTDIR:
        return "a part of its path that should be a folder is a file";
    case EISDIR:
        // Reuses IsAFolder so that this reason and the one callers get directly read the same.
        return IsAFolder();
    case ELOOP:
        return "it leads through too many symbolic links";
    case ENAMETOOLONG:
        return "its name is too long";
    case EIO:
        return "the disk reported an error";
    case ENOMEM:
        return "there is not enough memory";
    case EMFILE:
    case ENFILE:
        return "too many files are open";
    default:
        return SystemWords(error);
    }
}

// Opening of the Shorter... problems below: a size of 5 gives "the file is only 5 bytes long".
std::string FileLength(std::uint64_t size)
{
    return "the file is only " + ByteCount(size) + " long";
}

} // namespace

// The singular only for exactly 1: 0 gives "0 bytes", 1 gives "1 byte", 2 gives "2 bytes".
std::string ByteCount(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// CannotRead("a.pal", ReadReason(ENOENT)) gives: Cannot read "a.pal": it does not exist.
std::string CannotRead(const std::string& path, const std::string& reason)
{
    return "Cannot read " + Quoted(path) + ": " + reason + ".";
}

std::string CannotWrite(const std::string& path, const std::string& reason)
{
    return "Cannot write " + Quoted(path) + ": " + reason + ".";
}

std::string CannotDeleteTemporary(const std::string& path, const std::string& reason)
{
    return "Cannot delete the temporary file " + Quoted(path) + ": " + reason + ".";
}

// On a read ENOENT means the file itself is missing; WriteReason blames the folder for the same
// code instead.
std::string ReadReason(int error)
{
    switch (error) {
    case ENOENT:
        return "it does not exist";
    case EACCES:
    case EPERM:
        return "you are not allowed to read it";
    default:
        return CommonReason(error);
    }
}

// Folder-centred words for ENOENT, EACCES and EPERM; ENOSPC and EDQUOT share one text.
std::string WriteReason(int error)
{
    switch (error) {
    case ENOENT:
        return "its folder does not exist";
    case EACCES:
    case EPERM:
        return "you are not allowed to write into its folder";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
        return "the disk is read-only";
    case EFBIG:
        return "the file would be larger than the disk allows";
    // EFAULT is reported here as the input having shrunk, with the words of BecameShorterWhileRead
    // but the input file as subject.
    case EFAULT:
        return std::string("the file it is made from ") + ShorterWhileRead;
    default:
        return CommonReason(error);
    }
}

std::string IsAFolder()
{
    return "it is a folder, not a file";
}

std::string NotAnOrdinaryFile()
{
    return "it is not an ordinary file";
}

std::string FolderOfThatName()
{
    return "a folder of that name is in the way";
}

std::string ReadOnlyFile()
{
    return "the file is read-only";
}

std::string LinkNotFollowed()
{
    return "it is a symbolic link that another user put in a shared folder, and such a link is not followed";
}

std::string NoNameOfItsOwn()
{
    return "it leads to a file that was deleted or that no name leads to, so it cannot be replaced";
}

std::string IsTheVolumeRead()
{
    return "it is the volume that the member is read from";
}

std::string IsItsInput()
{
    return "it leads to the file that it is made from";
}

std::string NotEnoughMemory()
{
    return "there is not enough memory for it";
}

// A complete sentence with its own period, not meant to be wrapped by Explain: path "a.bmp" gives
// "a.bmp" is in place, but there is not enough memory to go on after it.
std::string StoppedAfterForWantOfMemory(const std::string& path)
{
    return Quoted(path) + " is in place, but there is not enough memory to go on after it.";
}

std::string BecameShorterWhileRead()
{
    return std::string("it ") + ShorterWhileRead;
}

std::string ConvertContext(const std::string& path)
{
    return "Cannot convert " + Quoted(path);
}

std::string ExtractImagesContext(const std::string& path)
{
    return "Cannot extract images from " + Quoted(path);
}

// ("x.pba", 3, 10) gives: Cannot extract image 3 of 10 from "x.pba", with no period; Explain adds
// the colon, problem and period.
std::string ExtractImageContext(const std::string& path, std::int64_t number, std::int64_t count)
{
    return "Cannot extract image " + Number(number) + " of " + Number(count) + " from " + Quoted(path);
}

std::string ExtractPalettesContext(const std::string& path)
{
    return "Cannot extract palettes from " + Quoted(path);
}

std::string ExtractPaletteContext(const std::string& path, std::int64_t number, std::int64_t count)
{
    return "Cannot extract palette " + Number(number) + " of " + Number(count) + " from " + Quoted(path);
}

// Explain(ConvertContext("a.pbmp"), WidthOutOfRange(0, 640)) gives: Cannot convert "a.pbmp": its
// width is 0 pixels, but a width must be from 1 to 640 pixels.
std::string Explain(const std::string& context, const std::string& problem)
{
    return context + ": " + problem + ".";
}

std::string WidthOutOfRange(std::int32_t width, std::int32_t largest)
{
    return "its width is " + Number(width) + " pixels, but a width must be from 1 to " + Number(largest) + " pixels";
}

std::string HeightOutOfRange(std::int32_t height, std::int32_t largest)
{
    return "its height is " + Number(height) + " rows, but a height must be from 1 to " + Number(largest) + " rows";
}

std::string TopDownBitmap(std::int32_t height)
{
    return "its height is " + Number(height) +
           ", so its rows are stored top row first; a skin needs a bitmap stored bottom row first";
}

// "1 bit" only for exactly 1; 24 gives "it has 24 bits per pixel; a skin needs an 8-bit bitmap".
std::string NotEightBitBitmap(std::int32_t bitCount)
{
    return "it has " + Number(bitCount) + (bitCount == 1 ? " bit" : " bits") +
           " per pixel; a skin needs an 8-bit bitmap";
}

// The numbers are the BMP header's compression codes: 1 and 2 are run-length encodings, 3 and 6
// both lay pixels out by bit fields, 4 and 5 embed JPEG and PNG. Any unlisted value is shown as
// its number.
std::string CompressedBitmap(std::int32_t compression)
{
    std::string what;
    switch (compression) {
    case 1:
        what = "it is compressed with 8-bit run-length encoding";
        break;
    case 2:
        what = "it is compressed with 4-bit run-length encoding";
        break;
    case 3:
    case 6:
        what = "its pixels are laid out by bit fields";
        break;
    case 4:
        what = "it holds a JPEG picture";
        break;
    case 5:
        what = "it holds a PNG picture";
        break;
    default:
        what = "its compression is " + Number(compression) + ", a kind of bitmap this program does not know";
        break;
    }
    return what + "; a skin needs an uncompressed bitmap";
}

std::string DataSizeTooLarge(std::int32_t dataSize)
{
    return "its data size field says " + ByteCount(std::uint64_t(dataSize)) + ", more than a bitmap file can hold";
}

// Uses Number, not ByteCount, so the field's value is shown without a unit.
std::string BitmapSizeTooSmall(std::int32_t bfSize)
{
    return "its file size field says " + Number(bfSize) + ", which no bitmap can be";
}

std::string ShorterThanHeader(std::uint64_t fileSize, std::uint64_t headerSize)
{
    return FileLength(fileSize) + ", too short for its " + Number(std::int64_t(headerSize)) + "-byte header";
}

std::string ShorterThanImage(std::uint64_t fileSize, std::uint64_t needed)
{
    return FileLength(fileSize) + ", but its header, rows and tail need " + ByteCount(needed);
}

std::string ShorterThanBitmapHead(std::uint64_t fileSize, std::uint64_t headSize)
{
    return FileLength(fileSize) + ", too short for its headers and palette (" + ByteCount(headSize) + ")";
}

std::string ShorterThanBitmapRows(std::uint64_t fileSize, std::uint64_t needed)
{
    return FileLength(fileSize) + ", but its headers, palette and rows need " + ByteCount(needed);
}

// When the named palette is grey itself the two paths are equal, and the single-file sentence
// names it once instead of twice.
std::string NoPaletteFile(const std::string& namedPath, const std::string& greyPath)
{
    if (namedPath == greyPath)
        return "the palette file " + Quoted(greyPath) + " does not exist";
    return "neither the palette file " + Quoted(namedPath) + " nor " + Quoted(greyPath) + " exists";
}

std::string PaletteTooShort(const std::string& palettePath, std::uint64_t size, std::uint64_t needed)
{
    return "the palette file " + Quoted(palettePath) + " is only " + ByteCount(size) + " long, but a palette needs " +
           ByteCount(needed);
}

std::string TemplateTooShort(const std::string& templatePath, std::uint64_t size, std::uint64_t needed)
{
    return "the template palette " + Quoted(templatePath) + " is only " + ByteCount(size) +
           " long, but a palette needs " + ByteCount(needed);
}

namespace {

// "no whole image", "only 1 whole image", "only 2 whole images".
std::string WholeOnes(std::int64_t found, const std::string& what)
{
    if (found == 0)
        return "no whole " + what;
    return "only " + Number(found) + " whole " + what + (found == 1 ? "" : "s");
}

} // namespace

// `count` is what the header claims; `found` counts only images read whole, so 10 and 0 gives "...
// names 10 images, but the file holds no whole image".
std::string ImagesMissing(std::int32_t count, std::int64_t found)
{
    return "the file ends before this image is complete: its header names " + Number(count) +
           " images, but the file holds " + WholeOnes(found, "image");
}

std::string PalettesMissing(std::int32_t count, std::int64_t found)
{
    return "the file ends before this palette is complete: its header names " + Number(count) +
           " palettes, but the file holds " + WholeOnes(found, "palette");
}

std::string NegativeImageCount(std::int32_t count)
{
    return "its header gives " + Number(count) + " as its number of images, and a number of images cannot be negative";
}

// Tests the upper bound first; any count not above `largest` gets the below-`smallest` text, so
// the wording fits only counts outside the range.
std::string PaletteCountOutOfRange(std::int32_t count, std::int32_t smallest, std::int32_t largest)
{
    if (count > largest)
        return "its header says that it holds " + Number(count) + " palettes, but a palette list holds at most " +
               Number(largest);
    return "its header gives " + Number(count) + " as its number of palettes, a number below the smallest (" +
           Number(smallest) + ") that a palette list can give";
}

std::string DamagedVolume(const std::string& VolPath, const std::string& problem)
{
    return "The volume " + Quoted(VolPath) + " is damaged: " + problem + ".";
}

std::string NotAVolume(const std::string& VolPath, const std::string& found)
{
    // `found` follows the fixed sentence after a space, so it should be a sentence of its own,
    // period included.
    return "The file " + Quoted(VolPath) + " does not look like a volume: it does not start with \"PVOL\". " + found;
}

std::string CompressedMember(const std::string& VolPath, const std::string& name)
{
    return "The member " + Quoted(name) + " of the volume " + Quoted(VolPath) +
           " is compressed, and there is no decoder for compressed members.";
}

// The index is shown as given: 3 gives "entry 3".
std::string VolEntry(std::size_t index)
{
    return "entry " + std::to_string(index);
}

std::string VolEntry(std::size_t index, const std::string& name)
{
    return VolEntry(index) + " (" + Quoted(name) + ")";
}

std::string VolMember(const std::string& name)
{
    return "the member " + Quoted(name);
}

std::string NegativeField(const std::string& field, std::int64_t value)
{
    return field + " is negative (" + Number(value) + ")";
}

// ("the index", 16, 400, 100) gives: the file ends before the index (400 bytes at offset 16, but
// the file is only 100 bytes long).
std::string EndsBefore(const std::string& what, std::int64_t position, std::int64_t count, std::uint64_t fileSize)
{
    return "the file ends before " + what + " (" + ByteCount(std::uint64_t(count)) + " at offset " + Number(position) +
           ", but the file is only " + ByteCount(fileSize) + " long)";
}

std::string PastLargestOffset(const std::string& what, std::int64_t position, std::int64_t largest)
{
    return what + " would begin at offset " + Number(position) + ", past the largest offset a volume can have (" +
           Number(largest) + ")";
}

std::string PartialIndex(std::int64_t indexSize, std::int64_t entrySize)
{
    return "its index size " + Number(indexSize) + " is not a whole number of " + Number(entrySize) +
           "-byte entries";
}

// `last` picks what bounds the name: the names size for the final entry, the next entry's name
// offset for any other.
std::string NameEndsBeforeItBegins(std::size_t index, std::int64_t nameOffset, std::int64_t nameEnd, bool last)
{
    return "the name of " + VolEntry(index) + " ends before it begins (its name offset is " + Number(nameOffset) +
           (last ? ", the names size " : ", the next entry's name offset ") + Number(nameEnd) + ")";
}

std::string NameOutsideNamesBlock(std::size_t index, std::int64_t nameOffset, std::int64_t length,
                                  std::int64_t namesSize)
{
    // (2, 90, 20, 100) gives: the name of entry 2 (20 bytes at name offset 90) lies outside the
    // names block of 100 bytes.
    return "the name of " + VolEntry(index) + " (" + ByteCount(std::uint64_t(length)) + " at name offset " +
           Number(nameOffset) + ") lies outside the names block of " + ByteCount(std::uint64_t(namesSize));
}

} // namespace kestrava::messages
