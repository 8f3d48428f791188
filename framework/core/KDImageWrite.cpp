// The built-in JPEG encoder behind KDUtility::SaveJPG, so screenshots can be saved before (and
// without) a platform image writer.
#include <string>

#include "framework/core/KDUtility.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace Kordo {

bool WriteJPGWithBuiltInEncoder(const std::string& path, const KDImage& image, int quality) {
  return stbi_write_jpg(path.c_str(), image.width, image.height, 4, image.rgba.data(), quality) != 0;
}

}  // namespace Kordo
