// Looking up file names in a folder without regard to letter case.
#include "folder_view.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace kestrava {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

} // namespace

FolderView::FolderView(std::string folder) : folder_(std::move(folder)) {}

std::optional<std::string> FolderView::Find(const std::string& name)
{
    // Until the folder has been read, one test of the exact name may spare reading it.
    if (!read_ && FileExists(folder_ + name))
        return folder_ + name;
    Read();
    if (names_.contains(name))
        return folder_ + name;
    auto first = firstSpelling_.find(LowerAscii(name));
    if (first == firstSpelling_.end())
        return std::nullopt;
    return folder_ + first->second;
}

void FolderView::Add(const std::string& name)
{
    if (read_)
        Note(name); // else reading the folder later finds it there
}

void FolderView::Note(const std::string& name)
{
    names_.insert(name);
    // Of several spellings, the first in byte order, so that the choice is stable.
    auto [first, added] = firstSpelling_.try_emplace(LowerAscii(name), name);
    if (!added && name < first->second)
        first->second = name;
}

void FolderView::Read()
{
    if (read_)
        return;
    read_ = true;
    std::error_code ec;
    for (fs::directory_iterator it(folder_.empty() ? fs::path(".") : fs::path(folder_), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) // follows a link to what it leads to
            continue;
        Note(it->path().filename().string());
    }
}

bool FileExists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace kestrava
