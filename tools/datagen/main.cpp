// datagen: makes the show's data pack.
//
//   datagen OUTDIR            OUTDIR/textures/*.jpg, OUTDIR/meshes/*.3dc|.asc|.ogg,
//                             and OUTDIR/.inventory: checksum, size, name of each
//   datagen --sheet OUT.png   a contact sheet of every picture, for review
//   datagen --show NAME OUT.png  one picture (as encoded) at full size, or a
//                             .3dc mesh seen from three sides
//   datagen --list            the inventory: file, size, kind, uses, look
#include <cstdio>
#include <cstring>

#include "composition.h"
#include "inventory.h"
#include "pack.h"
#include "soundtrack.h"

int main(int argc, char** argv) {
    using namespace datagen;
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0) return makeContactSheet(argv[2]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--show") == 0) return showPicture(argv[2], argv[3]) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (size_t i = 0; i < kPictureCount; ++i)
            std::printf("textures/%-20s %4dx%-4d %-15s %s | look: %s\n", kPictures[i].name, kPictures[i].width,
                        kPictures[i].height, kindName(kPictures[i].kind), kPictures[i].uses, kPictures[i].look);
        for (size_t i = 0; i < kMeshCount; ++i)
            std::printf("meshes/%-22s %-25s %s | look: %s\n", kMeshes[i].name, "mesh", kMeshes[i].uses,
                        kMeshes[i].look);
        std::printf("meshes/%-22s %-25s %s | look: %s\n", kSoundtrackName, "soundtrack", kSoundtrackUses,
                    kSoundtrackLook);
        for (const music::SectionInfo& s : music::sections())
            std::printf("  %6.2f-%6.2f s  %-10s %2d bars %5.1f bpm  %-18s %s\n", s.start, s.end, s.name, s.bars, s.bpm,
                        s.key, s.plays);
        std::printf("  %6.2f s  the last chord, D minor; it rings out and fades, silent from %.1f s\n",
                    music::finalChordTime(), silentFrom());
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: datagen OUTDIR | datagen --sheet OUT.png | datagen --show NAME OUT.png | datagen --list\n");
        return 2;
    }
    return makePack(argv[1]) ? 0 : 1;
}
