// The logo box's size in the window. A logo of exactly this size stands in it
// unscaled and fills it; dad draws the logos it makes to this size. Kept
// below the window's layer so that dad, which shows no window, may include it.
#pragma once

constexpr int kLogoBoxWidth = 385;
constexpr int kLogoBoxHeight = 185;
