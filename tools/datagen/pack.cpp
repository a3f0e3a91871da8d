#include "pack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <png.h>
#include <sys/stat.h>

#include "image.h"
#include "inventory.h"
#include "jpeg_writer.h"
#include "soundtrack.h"

namespace datagen {

namespace {

// Makes the folder and any missing parents.
bool makeDir(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "datagen: cannot make the folder %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "datagen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
    return ok;
}

std::vector<uint8_t> encodePicture(const PictureRow& row) {
    Image img(row.width, row.height);
    row.paint(img);
    std::vector<uint8_t> rgb = toBytes(img);
    return encodeJpeg(rgb.data(), row.width, row.height, row.encoding);
}

bool writePng(const std::string& pngPath, const std::vector<uint8_t>& bytes, int width, int height) {
    FILE* f = std::fopen(pngPath.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "datagen: cannot write %s: %s\n", pngPath.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::fprintf(stderr, "datagen: libpng failed writing %s\n", pngPath.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &bytes[size_t(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

bool makePack(const std::string& dir) {
    if (!makeDir(dir) || !makeDir(dir + "/textures") || !makeDir(dir + "/meshes")) return false;
    std::vector<uint8_t> soundtrack;
    std::thread music([&soundtrack] { soundtrack = buildSoundtrack(); });
    bool ok = true;
    for (size_t i = 0; i < kPictureCount && ok; ++i)
        ok = writeFile(dir + "/textures/" + kPictures[i].name, encodePicture(kPictures[i]));
    for (size_t i = 0; i < kMeshCount && ok; ++i)
        ok = writeFile(dir + "/meshes/" + kMeshes[i].name, kMeshes[i].build());
    music.join();
    return ok && writeFile(dir + "/meshes/" + kSoundtrackName, soundtrack);
}

bool showPicture(const std::string& name, const std::string& pngPath) {
    for (size_t i = 0; i < kPictureCount; ++i)
        if (name == kPictures[i].name) {
            std::vector<uint8_t> rgb;
            int w = 0, h = 0;
            if (!decodeJpeg(encodePicture(kPictures[i]), &w, &h, &rgb)) return false;
            return writePng(pngPath, rgb, w, h);
        }
    std::fprintf(stderr, "datagen: no picture named %s in the inventory\n", name.c_str());
    return false;
}

bool makeContactSheet(const std::string& pngPath) {
    const int thumb = 160, label = 30, pad = 8, columns = 8;
    const int cellW = thumb + pad, cellH = thumb + label + pad;
    const int rows = int((kPictureCount + columns - 1) / columns);
    Image sheet(columns * cellW + pad, rows * cellH + pad);
    // Mid-grey ground so that black sprites show their square and white text its edge.
    for (float& v : sheet.px) v = 0.18f;
    std::vector<float> mask(sheet.px.size() / 3, 0.0f);
    for (size_t i = 0; i < kPictureCount; ++i) {
        const PictureRow& row = kPictures[i];
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!decodeJpeg(encodePicture(row), &w, &h, &rgb)) {
            std::fprintf(stderr, "datagen: %s does not decode\n", row.name);
            return false;
        }
        float scale = std::min(float(thumb) / w, float(thumb) / h);
        int tw = std::max(1, int(w * scale)), th = std::max(1, int(h * scale));
        int x0 = pad + int(i % columns) * cellW + (thumb - tw) / 2;
        int y0 = pad + int(i / columns) * cellH + (thumb - th) / 2;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                int sx = std::min(w - 1, int(x / scale)), sy = std::min(h - 1, int(y / scale));
                const uint8_t* p = &rgb[(size_t(sy) * w + sx) * 3];
                sheet.set(x0 + x, y0 + y, Rgb{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
            }
        int lx = pad + int(i % columns) * cellW, ly = pad + int(i / columns) * cellH + thumb;
        char size[64];
        std::snprintf(size, sizeof size, "%dx%d %s", w, h, kindName(row.kind));
        drawTextMask(mask, sheet.width, sheet.height, Font::Sans, 12, float(lx), float(ly + 12), row.name);
        drawTextMask(mask, sheet.width, sheet.height, Font::Sans, 10, float(lx), float(ly + 25), size);
    }
    for (size_t i = 0; i < mask.size(); ++i)
        for (int c = 0; c < 3; ++c) sheet.px[i * 3 + c] += mask[i] * 0.8f;
    std::vector<uint8_t> bytes = toBytes(sheet);

    return writePng(pngPath, bytes, sheet.width, sheet.height);
}

}  // namespace datagen
