#pragma once

// File names in a folder, looked up without regard to letter case.

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kestrava {

// One folder's files for one routine call, for many look-ups of a file name
// without regard to letter case at the cost of one: the folder is read on the
// first look-up that the exact name does not answer, and files the call writes
// are added to it, so that the cost of a run grows with its files, not with
// their square.
class FolderView {
public:
    // `folder` ends in a separator, or is empty for the current folder.
    explicit FolderView(std::string folder);

    // `folder` + `name` when that file exists, also on case-sensitive file
    // systems: the exact spelling when that file exists, else the first in
    // byte order of the names that differ from it only in case.
    std::optional<std::string> Find(const std::string& name);
    // `folder` + `name`, a file that the call has just written.
    void Add(const std::string& name);

    const std::string& Folder() const { return folder_; }

private:
    void Read();
    void Note(const std::string& name);

    std::string folder_;
    bool read_ = false;
    std::unordered_set<std::string> names_;                  // the files, spelled as they are
    std::unordered_map<std::string, std::string> firstSpelling_; // lower-case name -> first spelling in byte order
};

// Whether a file (not a folder) exists under exactly this path.
bool FileExists(const std::string& path);

} // namespace kestrava
