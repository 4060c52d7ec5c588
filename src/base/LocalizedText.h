// The German and English texts. Every language-dependent text is written as its
// German wording (the key) and looked up when it is shown.
#pragma once

#include <cstdint>
#include <string>

// Language 0 German, 1 English; any other value gives an empty text for every
// key of the table. A key not in the table comes back unchanged. Keys and
// texts are CP1252, and keys match with the CP1252 case fold.
std::string LocalizedText(uint8_t language, const std::string& key);
