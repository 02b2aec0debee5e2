#pragma once
// A small PNG writer for frames and contact sheets: 8-bit RGB, stored (uncompressed) deflate
// blocks, so it needs no compression library. Files are larger than they could be, but every
// viewer and ImageMagick read them.

#include <cstdint>

#include "player/picture/picture.h"

bool write_png(const char* path, const Picture& picture);
