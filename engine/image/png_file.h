#pragma once
// Pictures written out as PNG files: screenshots, and generated art to look at.
#include <string>

#include "engine/image/image.h"

namespace qh {

// False with *error (may be null) when the picture is malformed or the file cannot be
// written.
bool WritePng(const Image& image, const std::string& path, std::string* error = nullptr);

}  // namespace qh
