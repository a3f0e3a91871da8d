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
#include "version.h"

namespace {

// Printed on stdout when asked for; a bad command line gets the short usage on stderr instead. The
// exit codes listed here must match main's returns.
const char kHelp[] =
    "Usage: datagen OUTDIR\n"
    "  or:  datagen --sheet OUT.png\n"
    "  or:  datagen --show NAME OUT.png\n"
    "  or:  datagen --list\n"
    "Makes the show's data pack, the same bytes every run: OUTDIR/textures/*.jpg,\n"
    "OUTDIR/meshes/*.3dc, *.asc and the soundtrack, and OUTDIR/.inventory (the\n"
    "checksum, size and name of each file).\n"
    "\n"
    "Options:\n"
    "      --sheet OUT.png     a contact sheet of every picture, for review\n"
    "      --show NAME OUT.png one picture as encoded, at full size, or a .3dc mesh\n"
    "                          seen from three sides\n"
    "      --list              the inventory: file, size, kind, how the show draws\n"
    "                          it and the look it is made for\n"
    "  -h, --help              print this help and do nothing else\n"
    "  -V, --version           print the version and do nothing else\n"
    "\n"
    "Examples:\n"
    "  datagen build/data\n"
    "      the pack where the show reads it (scripts/make_pack.sh does this)\n"
    "  datagen --show textures/loading.jpg /tmp/loading.png\n"
    "      the loading picture, to look at\n"
    "\n"
    "Exit status:\n"
    "  0         done\n"
    "  1         a file could not be written\n"
    "  2         a bad command line\n";

}  // namespace

// Picks one mode by exact argument count and first word, then returns that mode's exit status. A
// known option with the wrong number of arguments matches no branch and falls to the usage check:
// 'datagen --sheet' has argc 2, begins with a dash and returns 2. The pack branch comes last
// because it takes the remaining single argument as the output directory.
int main(int argc, char** argv) {
    using namespace datagen;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        // Flushing here turns a failed write, such as to a full disk, into status 1; at exit it
        // would go unnoticed.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("datagen (Tidewater) %s\n", DEMO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0) return makeContactSheet(argv[2]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--show") == 0) return showPicture(argv[2], argv[3]) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        // The column widths agree across the rows: the name part is 9+20 characters here and 7+22
        // for meshes, and size plus kind takes 4+1+4+1+15 = 25, the width the meshes give to one
        // word. Change them together.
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
    // The count is tested first, so argv[1] is read only when it exists. The dash test keeps a
    // mistyped option from becoming a directory name; a directory that starts with a dash can be
    // given as ./-name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "datagen: usage: datagen OUTDIR | --sheet OUT.png | --show NAME OUT.png | --list\n"
                             "Try 'datagen --help' for more information.\n");
        return 2;
    }
    return makePack(argv[1]) ? 0 : 1;
}
