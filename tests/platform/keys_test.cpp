/*
 * Runs a table of SDL key codes through the translation to Windows virtual-key codes: letters come
 * out as capitals (SDLK_a, 97, gives 'A', 65), either side's Shift as plain 16, unmapped keys as
 * 0.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

struct KeyCase {
    SDL_Keycode sdl;
    int virtualKey;
};

TEST(Keys, SdlKeysMapToVirtualKeyCodes) {
    const KeyCase cases[] = {
        {SDLK_ESCAPE, 27}, {SDLK_a, 'A'},      {SDLK_z, 'Z'},   {SDLK_0, '0'},      {SDLK_9, '9'},
        {SDLK_SPACE, 32},  {SDLK_RETURN, 13},  {SDLK_LEFT, 37}, {SDLK_DOWN, 40},    {SDLK_F1, 112},
        {SDLK_F12, 123},   {SDLK_LSHIFT, 16},  {SDLK_KP_5, 101}, {SDLK_UNKNOWN, 0}, {SDLK_APPLICATION, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(platform::virtualKeyFromSdl(c.sdl), c.virtualKey) << SDL_GetKeyName(c.sdl);
    }
}

}  // namespace
