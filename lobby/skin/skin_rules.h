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

// Largest picture a skin may hold: 16384 pixels a side and 16 million pixels in all (48 MB
// as a 24-bit bitmap). A file whose header asks for more is broken or hostile and is not
// loaded: a 60000 x 60000 header must not make the lobby allocate gigabytes.
constexpr long long kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 16ll * 1024 * 1024;
bool IsAcceptablePictureSize(long long width, long long height);

// Width and height stated by the headers of a BMP file (file header, then a core header of 12
// bytes or an info header of 40 or more; a negative height is a top-down picture); false when
// the bytes are no BMP file.
bool ReadBitmapFileSize(const unsigned char* data, std::size_t size, long long* width, long long* height);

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
