/*
 * Turns inventory rows into bytes in memory, then either stores them as a pack with checksums or
 * renders them to a PNG for inspection. The pack, the contact sheet and the single view share
 * encodePicture, so the previews decode the same JPEG encoding that the pack stores, not the
 * painted original. The mesh view likewise reads the built binary back through a small software
 * rasteriser. Failures travel up as false, and makePack writes its inventory only after the other
 * files have succeeded.
 */
#include "pack.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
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
    // The search starts at 1 so that the leading slash of an absolute path is not taken for a
    // parent: "/a/b/c" makes "/a" and "/a/b" here. Results are ignored because parents usually
    // exist; a real failure shows up in the last mkdir.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    // EEXIST counts as success so that a pack can be built again over an old folder.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "datagen: cannot make the folder %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// The checksum of POSIX cksum (CRC-32, polynomial 0x04C11DB7, the length appended),
// so that the pack can be checked with the standard tool.
uint32_t cksum(const std::vector<uint8_t>& bytes) {
    static uint32_t table[256];
    // Entry 1 marks whether the table is built: it becomes 0x04C11DB7, while entry 0 is rightly 0
    // even when filled. The fill takes no lock; makePack calls this from its own thread, not from
    // the music thread.
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            table[i] = c;
        }
    }
    uint32_t crc = 0;
    for (uint8_t b : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    // The length goes in low byte first without leading zeros: 300 (0x012C) feeds 0x2C, then 0x01.
    // An empty input feeds nothing and gives 4294967295.
    for (size_t n = bytes.size(); n != 0; n >>= 8) crc = (crc << 8) ^ table[((crc >> 24) ^ n) & 0xFF];
    return ~crc;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "datagen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that it runs even after a short write. Its result
    // counts because buffered bytes may reach the disk only then.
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

// Expects 8-bit RGB rows, top row first and without padding, so bytes must hold width * height * 3
// values.
bool writePng(const std::string& pngPath, const std::vector<uint8_t>& bytes, int width, int height) {
    FILE* f = std::fopen(pngPath.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "datagen: cannot write %s: %s\n", pngPath.c_str(), std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a fatal error by jumping back to this point, so
    // the cleanup for all the calls below sits here.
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
    for (int y = 0; y < height; ++y) png_write_row(png, &bytes[static_cast<size_t>(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

}  // namespace

bool makePack(const std::string& dir) {
    if (!makeDir(dir) || !makeDir(dir + "/textures") || !makeDir(dir + "/meshes")) return false;
    std::vector<uint8_t> soundtrack;
    // The thread owns the soundtrack buffer until join; nothing here may read it earlier.
    std::thread music([&soundtrack] { soundtrack = buildSoundtrack(); });
    std::string inventory;
    // The checksum is taken from the bytes in memory, not read back from disk. The entry is added
    // before the write, which is harmless because a failed write also stops the inventory from
    // being written.
    auto add = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        char line[160];
        // The two numbers take at most 10 and 20 digits, so names of up to 126 characters fit with
        // the newline.
        std::snprintf(line, sizeof line, "%u %zu %s\n", cksum(bytes), bytes.size(), name.c_str());
        inventory += line;
        return writeFile(dir + "/" + name, bytes);
    };
    bool ok = true;
    for (size_t i = 0; i < kPictureCount && ok; ++i)
        ok = add(std::string("textures/") + kPictures[i].name, encodePicture(kPictures[i]));
    for (size_t i = 0; i < kMeshCount && ok; ++i) ok = add(std::string("meshes/") + kMeshes[i].name, kMeshes[i].build());
    // Joined even after a failure, since destroying a std::thread that is still joinable ends the
    // program.
    music.join();
    ok = ok && add(std::string("meshes/") + kSoundtrackName, soundtrack);
    return ok && writeFile(dir + "/.inventory", std::vector<uint8_t>(inventory.begin(), inventory.end()));
}

static bool showMesh(const MeshRow& row, const std::string& pngPath);

// Pictures are searched before meshes. The length test guards the suffix comparison, where size()
// - 4 would wrap round for a short name; ".asc" meshes fall through to the message.
bool showPicture(const std::string& name, const std::string& pngPath) {
    for (size_t i = 0; i < kPictureCount; ++i)
        if (name == kPictures[i].name) {
            std::vector<uint8_t> rgb;
            int w = 0, h = 0;
            if (!decodeJpeg(encodePicture(kPictures[i]), &w, &h, &rgb)) return false;
            return writePng(pngPath, rgb, w, h);
        }
    for (size_t i = 0; i < kMeshCount; ++i)
        if (name == kMeshes[i].name && name.size() > 4 && name.compare(name.size() - 4, 4, ".3dc") == 0)
            return showMesh(kMeshes[i], pngPath);
    std::fprintf(stderr, "datagen: no picture or .3dc mesh named %s in the inventory\n", name.c_str());
    return false;
}

// Three views of a .3dc mesh (from +z, from +x, from -y), shaded by its own
// normals with a z-buffer: enough to judge shape, size and orientation.
static bool showMesh(const MeshRow& row, const std::string& pngPath) {
    // Layout read below: vertex count at 0, triangle count at 4, positions from 8, normals from 8
    // + 12v, indices from 8 + 24v. With 4 vertices the normals start at 56 and the indices at 104.
    // A change to the format must be matched here.
    std::vector<uint8_t> b = row.build();
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    };
    auto f32 = [&](size_t at) {
        uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    const size_t v = u32(0), f = u32(4);
    const int size = 320;
    Image img(size * 3, size);
    // One buffer serves the three panels side by side. Larger depth is nearer the viewer, so it
    // starts far behind any unit-sized shape.
    std::vector<float> depth(static_cast<size_t>(size) * size * 3, -1e9f);
    for (int view = 0; view < 3; ++view) {
        // Maps a point to (screen x, screen y, depth) for this view.
        auto project = [&](size_t i, float* sx, float* sy, float* sz, bool normal) {
            size_t base = normal ? 8 + 12 * v : 8;
            float x = f32(base + 12 * i), y = f32(base + 12 * i + 4), z = f32(base + 12 * i + 8);
            // Each view is a rotation, not a mirror image: in view 1 the point (1, 2, 3) goes to
            // right -3, up 2, depth 1.
            float px = view == 0 ? x : view == 1 ? -z : x;
            float py = view == 0 ? y : view == 1 ? y : z;
            *sz = view == 0 ? z : view == 1 ? x : -y;
            *sx = px;
            *sy = py;
        };
        for (size_t t = 0; t < f; ++t) {
            float X[3], Y[3], Z[3], N[3];
            for (int k = 0; k < 3; ++k) {
                uint32_t i = u32(8 + 24 * v + 12 * t + 4 * k);
                project(i, &X[k], &Y[k], &Z[k], false);
                // A coordinate of 1 lands 144 pixels from the panel's centre, leaving a 16-pixel
                // margin. Y is negated because image rows run downwards.
                X[k] = view * size + size * 0.5f + X[k] * size * 0.45f;
                Y[k] = size * 0.5f - Y[k] * size * 0.45f;
                float nx, ny;
                project(i, &nx, &ny, &N[k], true);
                // The normal is already turned into the view, so the light stays fixed to the
                // viewer: mostly frontal, from above and the left. A normal straight at the viewer
                // gives 0.85; one turned away keeps 0.25.
                N[k] = 0.25f + 0.75f * std::max(0.0f, N[k] * 0.8f + ny * 0.4f + nx * -0.3f);
            }
            // Twice the signed area. The sign cancels in the weights below, so either winding is
            // drawn; edge-on triangles are skipped to avoid dividing by about zero.
            float area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
            if (std::fabs(area) < 1e-9f) continue;
            // Clamping to this view's panel keeps an oversized shape from spilling into its
            // neighbour.
            int x0 = std::max(view * size, static_cast<int>(std::min({X[0], X[1], X[2]})));
            int x1 = std::min(view * size + size - 1, static_cast<int>(std::max({X[0], X[1], X[2]})) + 1);
            int y0 = std::max(0, static_cast<int>(std::min({Y[0], Y[1], Y[2]})));
            int y1 = std::min(size - 1, static_cast<int>(std::max({Y[0], Y[1], Y[2]})) + 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    float px = x + 0.5f, py = y + 0.5f;
                    // Barycentric weights at the pixel's centre: each is 1 at its own vertex and 0
                    // on the opposite edge, so a negative one means outside.
                    float w0 = ((X[1] - px) * (Y[2] - py) - (X[2] - px) * (Y[1] - py)) / area;
                    float w1 = ((X[2] - px) * (Y[0] - py) - (X[0] - px) * (Y[2] - py)) / area;
                    float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    float z = w0 * Z[0] + w1 * Z[1] + w2 * Z[2];
                    float& d = depth[static_cast<size_t>(y) * size * 3 + x];
                    if (z <= d) continue;
                    d = z;
                    float shade = w0 * N[0] + w1 * N[1] + w2 * N[2];
                    img.set(x, y, Rgb{0.85f, 0.8f, 0.7f} * shade);
                }
        }
    }
    return writePng(pngPath, toBytes(img), img.width, img.height);
}

bool makeContactSheet(const std::string& pngPath) {
    const int thumb = 160, label = 30, pad = 8, columns = 8;
    const int cellW = thumb + pad, cellH = thumb + label + pad;
    // Rounds up, so 17 pictures take 3 rows of 8.
    const int rows = int((kPictureCount + columns - 1) / columns);
    Image sheet(columns * cellW + pad, rows * cellH + pad);
    // Mid-grey ground so that black sprites show their square and white text its edge.
    for (float& v : sheet.px) v = 0.18f;
    // One coverage value per pixel; the labels gather here and are blended in one pass after the
    // thumbnails.
    std::vector<float> mask(sheet.px.size() / 3, 0.0f);
    for (size_t i = 0; i < kPictureCount; ++i) {
        const PictureRow& row = kPictures[i];
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        if (!decodeJpeg(encodePicture(row), &w, &h, &rgb)) {
            std::fprintf(stderr, "datagen: %s does not decode\n", row.name);
            return false;
        }
        // The smaller ratio keeps the proportions: 512x128 becomes 160x40, centred with 60 pixels
        // above. Small pictures are enlarged, and a 2048x8 strip, which would truncate to height
        // 0, keeps one row.
        float scale = std::min(static_cast<float>(thumb) / w, static_cast<float>(thumb) / h);
        int tw = std::max(1, static_cast<int>(w * scale)), th = std::max(1, static_cast<int>(h * scale));
        int x0 = pad + static_cast<int>(i % columns) * cellW + (thumb - tw) / 2;
        int y0 = pad + static_cast<int>(i / columns) * cellH + (thumb - th) / 2;
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Nearest texel without filtering; the min guards against rounding past the last
                // column or row.
                int sx = std::min(w - 1, static_cast<int>(x / scale)), sy = std::min(h - 1, static_cast<int>(y / scale));
                const uint8_t* p = &rgb[(static_cast<size_t>(sy) * w + sx) * 3];
                sheet.set(x0 + x, y0 + y, Rgb{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
            }
        int lx = pad + static_cast<int>(i % columns) * cellW, ly = pad + static_cast<int>(i / columns) * cellH + thumb;
        char size[64];
        std::snprintf(size, sizeof size, "%dx%d %s", w, h, kindName(row.kind));
        drawTextMask(mask, sheet.width, sheet.height, Font::Sans, 12, static_cast<float>(lx), static_cast<float>(ly + 12), row.name);
        drawTextMask(mask, sheet.width, sheet.height, Font::Sans, 10, static_cast<float>(lx), static_cast<float>(ly + 25), size);
    }
    // Full coverage lifts the 0.18 ground to 0.98, nearly white.
    for (size_t i = 0; i < mask.size(); ++i)
        for (int c = 0; c < 3; ++c) sheet.px[i * 3 + c] += mask[i] * 0.8f;
    std::vector<uint8_t> bytes = toBytes(sheet);

    return writePng(pngPath, bytes, sheet.width, sheet.height);
}

}  // namespace datagen
