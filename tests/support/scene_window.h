// The scenes' GL tests start as the show's load sequence does: from the data pack
// folder, on the hidden show window, with the offscreen target and the film grain
// (at its absolute id) set up before any scene is made.
#pragma once

#include "show_window.h"

#include "assets/asset_bank.h"
#include "scenes/film_grain.h"
#include "toolkit/offscreen.h"

#include <unistd.h>

// target null: no offscreen target. With the grain the bank's textureBase is left at 0.
inline bool openSceneWindow(int width, int height, AssetBank* bank, OffscreenTarget* target, bool grain) {
    if (chdir(DEMO_DATA_DIR) != 0 || !openShowWindow(width, height)) return false;
    if (target) setUpOffscreen(target);
    if (grain) {
        bank->textureBase = 0;
        loadFilmGrain(bank);
    }
    return true;
}
