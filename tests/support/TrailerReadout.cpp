/*
 * Runs every trailer reader in the program's order and gathers what each returns.
 */
#include "support/TrailerReadout.h"

TrailerReadout ReadTrailer(TMainForm& form) {
  TrailerReadout readout;
  readout.magic = CheckTrailerMagic(form);
  // Bytes the reader leaves untouched stay 0xEE, so a partial read shows.
  readout.appearance.fill(0xEE);
  readout.appearanceRead = ReadAppearanceRecord(form, readout.appearance);
  readout.logo = ReadLogoBlock(form).Bytes();
  readout.info = ReadInfoBlock(form).Bytes();
  readout.urlRead = ReadLinkUrl(form);
  readout.captionRead = ReadLinkCaption(form);
  readout.notice = ReadNotice(form);
  return readout;
}
