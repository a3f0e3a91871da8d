/* The stb_vorbis decoder itself, built with the platform layer on both systems. */
#include <stb/stb_vorbis.h>
