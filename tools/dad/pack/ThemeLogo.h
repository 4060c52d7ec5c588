// The logo dad stores when the sender gives none: a padlock over the panel's
// gradient, in the colours of the record, drawn to the logo box's size so that
// the window shows it unscaled and filling the box.
#pragma once

#include "archive/Format.h"
#include "dad/writer/ArchiveWriter.h"

namespace dad {

// A BMP file (24 bits, bottom-up rows), kLogoBoxWidth x kLogoBoxHeight.
Bytes DrawThemeLogo(const AppearanceRecord& record);

}  // namespace dad
