// Skin pictures: bmp files through LoadImageA, jpg files through libjpeg into top-down 24-bit
// DIB sections. Every function returns null for a missing, unknown or undecodable file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace vanto {

// Loads a skin picture by the ending of its path (bmp or jpg, any letter case).
HBITMAP LoadSkinPicture(const std::string& path);

// Decodes a JPEG file (colour or grey) into a top-down 24-bit DIB section. Truncated or
// corrupt data gives null rather than a half-grey picture.
HBITMAP LoadJpegPicture(const std::string& path);
HBITMAP DecodeJpegPicture(const unsigned char* data, std::size_t size);

// A new bitmap holding the rectangle (left, top, width, height) of `picture`; null when the
// rectangle is empty.
HBITMAP CopyPictureRect(HBITMAP picture, int left, int top, int width, int height);

// Size of a picture in pixels (0 x 0 for null).
SIZE PictureSize(HBITMAP picture);

}  // namespace vanto
