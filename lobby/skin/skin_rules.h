// Rules of skin folders that need no Win32: which folders are listed, which picture files
// load, how the keys of a profile section are read, and the order of the skin list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vanto {

// The skin every installation has; used when the configured one is missing.
extern const char* const kDefaultSkin;        // "VoverezOdazor"
// A folder under Skin that is never offered as a skin.
extern const char* const kHiddenSkinFolder;   // "RodidOvur"

enum class SkinPictureKind { None, Bitmap, Jpeg };

// Decided by the last three characters of the path, in any letter case.
SkinPictureKind PictureKindOf(const std::string& path);

// A folder found under Skin that may be a skin: not starting with '.', not the hidden folder.
bool IsCandidateSkinFolder(const std::string& folderName);

// A configured skin name that may be joined to the Skin folder: not empty and without path
// separators, drive colons or parent references, so a hand-edited configuration cannot
// point the lobby at files outside its Skin folder.
bool IsPlainSkinFolderName(const std::string& folderName);

// Key names of the NUL-separated lines of a profile section buffer (as filled by
// GetPrivateProfileSectionA), walked up to `size` bytes: each line's text before its first
// '=', trimmed of blanks. Lines with an empty key are left out; the file order is kept.
std::vector<std::string> SectionKeys(const char* buffer, std::size_t size);

// Index of the list entry whose folder is `current` (compared by path key), or 0.
std::size_t FindCurrentSkinIndex(const std::vector<std::string>& folders,
                                 const std::string& current);

}  // namespace vanto
