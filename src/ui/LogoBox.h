// The logo box's size in the window. A logo of exactly this size stands in it
// unscaled and fills it; dad draws the logos it makes to this size.
#pragma once

constexpr int kLogoBoxWidth = 385;
constexpr int kLogoBoxHeight = 185;
