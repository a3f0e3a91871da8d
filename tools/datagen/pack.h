// Writing the data pack and its contact sheet.
//
//   makePack(dir)        dir/textures/*.jpg and dir/meshes/* from the inventory;
//                        the soundtrack is made on a second thread while the
//                        pictures are painted (they share nothing, so the bytes
//                        do not depend on the timing). Last, dir/.inventory lists
//                        every file written, one line each as cksum prints it
//                        (checksum, size in bytes, name under dir), so that a
//                        damaged pack can be found without making it again.
//   makeContactSheet(png) every picture as encoded, scaled into a grid with its
//                        name, size and kind under it.
//   showPicture(name, png) one picture as encoded, full size, for a closer look;
//                        for a .3dc mesh, three shaded views (from +z, +x, -y).
// All return false after printing one line on stderr naming what failed.
#pragma once

#include <string>

namespace datagen {

bool makePack(const std::string& dir);
bool makeContactSheet(const std::string& pngPath);
bool showPicture(const std::string& name, const std::string& pngPath);

}  // namespace datagen
