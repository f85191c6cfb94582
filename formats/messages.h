#pragma once

// Every text that the format routines and the volume reader show, in one place.

#include <cstdint>
#include <string>

namespace kestrava::messages {

// The program's fixed messages, kept word for word because users know them.
inline constexpr const char* NotPbmp = "This is not a valid Rorazor Erivud file";
inline constexpr const char* NotPba = "This is not a valid Rorazor Erivud Array file";
inline constexpr const char* NotBitmap = "This is not a valid Bitmap file";
inline constexpr const char* PbaCountSuffix = " BMP files extracted from PBA";
inline constexpr const char* PplCountSuffix = " PAL file(s) extracted.";
inline constexpr const char* ReplacePalette = "PAL file exists. Do you wish to replace it?";

// "1 byte", "2 bytes".
std::string ByteCount(std::uint64_t count);

// A file that cannot be read or written: "Cannot read "path": reason."
std::string CannotRead(const std::string& path, const std::string& reason);
std::string CannotWrite(const std::string& path, const std::string& reason);
// The reason, in plain words, for a system error number met while reading or writing.
std::string ReadReason(int error);
std::string WriteReason(int error);
std::string IsAFolder();
std::string NotAnOrdinaryFile();
std::string FolderOfThatName();
std::string ReadOnlyFile();
// An output name that is another user's symbolic link in a shared folder, which
// the system would not follow for us.
std::string LinkNotFollowed();
// An output name that leads, through a link that the system resolves by
// itself (/dev/stdout), to an ordinary file that no name of a folder's leads to.
std::string NoNameOfItsOwn();
// vol-read's output that is the volume the member is read from.
std::string IsTheVolumeRead();
// An output that leads, through the descriptor by which the program reads
// it, to the input that the output is made from.
std::string IsItsInput();
// "Cannot delete the temporary file "path": reason.", told beside a failed write.
std::string CannotDeleteTemporary(const std::string& path, const std::string& reason);
// A file too large for the memory the program may still take.
std::string NotEnoughMemory();
// Memory that ran out once the file `path` was in place: the whole message, which
// does not deny that file.
std::string StoppedAfterForWantOfMemory(const std::string& path);
// An input that another program shortened while a routine read it.
std::string BecameShorterWhileRead();

// A message for a file that a routine cannot handle is a context naming the
// file and what was being done, then what is wrong: Explain(context, problem).
std::string ConvertContext(const std::string& path);
std::string ExtractImagesContext(const std::string& path);
std::string ExtractImageContext(const std::string& path, std::int64_t number, std::int64_t count);
std::string ExtractPalettesContext(const std::string& path);
std::string ExtractPaletteContext(const std::string& path, std::int64_t number, std::int64_t count);
std::string Explain(const std::string& context, const std::string& problem);

// What is wrong, to go inside one of the messages above.
std::string WidthOutOfRange(std::int32_t width, std::int32_t largest);
std::string HeightOutOfRange(std::int32_t height, std::int32_t largest);
std::string TopDownBitmap(std::int32_t height);
std::string NotEightBitBitmap(std::int32_t bitCount);
std::string CompressedBitmap(std::int32_t compression);
std::string DataSizeTooLarge(std::int32_t dataSize);
std::string BitmapSizeTooSmall(std::int32_t bfSize);
std::string ShorterThanHeader(std::uint64_t fileSize, std::uint64_t headerSize);
std::string ShorterThanImage(std::uint64_t fileSize, std::uint64_t needed);
std::string ShorterThanBitmapHead(std::uint64_t fileSize, std::uint64_t headSize);
std::string ShorterThanBitmapRows(std::uint64_t fileSize, std::uint64_t needed);
std::string NoPaletteFile(const std::string& namedPath, const std::string& greyPath);
std::string PaletteTooShort(const std::string& palettePath, std::uint64_t size, std::uint64_t needed);
std::string TemplateTooShort(const std::string& templatePath, std::uint64_t size, std::uint64_t needed);
std::string NegativeImageCount(std::int32_t count);
std::string PaletteCountOutOfRange(std::int32_t count, std::int32_t smallest, std::int32_t largest);
std::string ImagesMissing(std::int32_t count, std::int64_t found);
std::string PalettesMissing(std::int32_t count, std::int64_t found);

// The volume reader's: "The volume "path" is damaged: problem."
std::string DamagedVolume(const std::string& VolPath, const std::string& problem);
// Another kind of file given as a volume: "The file "path" does not look like a volume: ...", then `found`.
std::string NotAVolume(const std::string& VolPath, const std::string& found);
std::string CompressedMember(const std::string& VolPath, const std::string& name);
// What a problem is about: "entry 3", "entry 3 ("a.pbmp")", "the member "a.pbmp"".
std::string VolEntry(std::size_t index);
std::string VolEntry(std::size_t index, const std::string& name);
std::string VolMember(const std::string& name);
// The problems.
std::string NegativeField(const std::string& field, std::int64_t value);
std::string EndsBefore(const std::string& what, std::int64_t position, std::int64_t count, std::uint64_t fileSize);
std::string PastLargestOffset(const std::string& what, std::int64_t position, std::int64_t largest);
std::string PartialIndex(std::int64_t indexSize, std::int64_t entrySize);
std::string NameEndsBeforeItBegins(std::size_t index, std::int64_t nameOffset, std::int64_t nameEnd, bool last);
std::string NameOutsideNamesBlock(std::size_t index, std::int64_t nameOffset, std::int64_t length,
                                  std::int64_t namesSize);

} // namespace kestrava::messages
