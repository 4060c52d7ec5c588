// dad info: what the archive carries around its entries. Needs no password.
#include "dad/cli/InfoCommand.h"

#include <ostream>

#include "dad/cli/ArchiveCodePage.h"
#include "dad/cli/ArchiveFile.h"
#include "dad/cli/Json.h"

namespace dad {

namespace {

// Codes other than 0 and 1 come out as their decimal number, so 7 gives "7".
std::string LanguageName(uint8_t code) {
  if (code == 0) return "de";
  if (code == 1) return "en";
  return std::to_string(code);
}

// An absent text becomes JSON null; a present one is converted with FromArchiveText, since the
// writer takes UTF-8.
void WriteOptionalText(JsonWriter& json, const char* key, const std::optional<std::string>& text) {
  json.Key(key);
  if (text)
    json.String(FromArchiveText(*text));
  else
    json.Null();
}

// size is the inflated size and storedSize the compressed one, the same key names dad list uses
// for entries.
void WriteBlock(JsonWriter& json, const char* key, const BlockFacts& block) {
  json.Key(key).BeginObject();
  json.Key("size").Number(block.inflatedSize);
  json.Key("storedSize").Number(block.compressedSize);
  json.Key("damaged").Bool(block.damaged);
  json.EndObject();
}

std::string InfoJson(const ArchiveFacts& facts) {
  JsonWriter json;
  json.BeginObject();
  json.Key("mode").String(facts.setup ? "setup" : "plain");
  json.Key("form").String(facts.hardened ? "hardened" : "classic");
  // The kdf object appears only when the record was read; otherwise the key is left out rather
  // than written as null.
  if (facts.kdf) {
    json.Key("kdf").BeginObject();
    json.Key("algorithm").String("argon2id");
    json.Key("memoryKiB").Number(facts.kdf->MemoryKiB);
    json.Key("passes").Number(facts.kdf->Passes);
    json.Key("lanes").Number(facts.kdf->Lanes);
    json.EndObject();
  }
  json.Key("language").String(LanguageName(facts.appearance.LanguageCode));
  WriteOptionalText(json, "linkUrl", facts.linkUrl);
  WriteOptionalText(json, "linkCaption", facts.linkCaption);
  WriteOptionalText(json, "notice", facts.notice);
  json.Key("entryCount").Number(facts.table.EntryCount);
  // Derived from the certificate table size alone: any size above zero counts as signed.
  json.Key("signed").Bool(facts.certificateTableSize > 0);
  json.Key("certificateTableSize").Number(facts.certificateTableSize);
  WriteBlock(json, "logo", facts.logo);
  WriteBlock(json, "info", facts.info);
  json.Key("colors").BeginObject();
  // Each ColorField pairs a key with a pointer to a member of the appearance, so the keys follow
  // the order of ColorFields.
  for (const ColorField& field : ColorFields()) {
    json.Key(field.name).String(FormatColorValue(facts.appearance.*field.member));
  }
  json.EndObject();
  json.EndObject();
  return json.Text();
}

std::string TextOrNone(const std::optional<std::string>& text) { return text ? DisplayText(*text) : "(none)"; }

std::string BlockLine(const BlockFacts& block) {
  // Damage is checked before size, so a damaged block is never shown as "(none)"; an inflated size
  // of 0 means no block.
  if (block.damaged) return "damaged (cannot be inflated)";
  if (block.inflatedSize == 0) return "(none)";
  return std::to_string(block.inflatedSize) + " bytes (" + std::to_string(block.compressedSize) + " stored)";
}

std::string SignatureLine(int64_t tableSize) {
  if (tableSize == 0) return "no";
  return "yes (certificate table of " + std::to_string(tableSize) + " bytes)";
}

std::string FormLine(const ArchiveFacts& facts) {
  // Three cases: classic, hardened with an unreadable KDF record, and hardened with its Argon2id
  // parameters.
  if (!facts.hardened) return "classic (unsalted SHA-1 password check, no integrity check)";
  if (!facts.kdf) return "hardened (KDF record unreadable)";
  const TKdfRecord& kdf = *facts.kdf;
  // Singular and plural follow the counts: 1 pass and 4 lanes read "1 pass, 4 lanes".
  return "hardened (Argon2id, " + std::to_string(kdf.MemoryKiB) + " KiB, " + std::to_string(kdf.Passes) +
         (kdf.Passes == 1 ? " pass, " : " passes, ") + std::to_string(kdf.Lanes) +
         (kdf.Lanes == 1 ? " lane" : " lanes") + "; an HMAC-SHA256 tag on every entry)";
}

void PrintInfo(const ArchiveFacts& facts, std::ostream& out) {
  uint8_t language = facts.appearance.LanguageCode;
  out << "Mode:          "
      << (facts.setup ? "setup (extracts to a temporary folder and runs the marked file)" : "plain") << "\n"
      << "Form:          " << FormLine(facts) << "\n"
      << "Language:      "
      << (language == 0   ? "German (de)"
          : language == 1 ? "English (en)"
                          : "code " + LanguageName(language))
      << "\n"
      << "Link URL:      " << TextOrNone(facts.linkUrl) << "\n"
      << "Link caption:  " << TextOrNone(facts.linkCaption) << "\n"
      << "Notice:        " << TextOrNone(facts.notice) << "\n"
      << "Entries:       " << facts.table.EntryCount << "\n"
      << "Signed:        " << SignatureLine(facts.certificateTableSize) << "\n"
      << "Logo:          " << BlockLine(facts.logo) << "\n"
      << "Info text:     " << BlockLine(facts.info) << "\n"
      << "Colours:\n";
  for (const ColorField& field : ColorFields()) {
    std::string name = field.name;
    // Pads each name to 24 columns, so a 10-character name is followed by 14 spaces before its
    // value.
    out << "  " << name << std::string(24 - name.size(), ' ') << FormatColorValue(facts.appearance.*field.member)
        << "\n";
  }
}

}  // namespace

int RunInfo(const Invocation& invocation, Console& console) {
  ArchiveFile archive;
  // Only Open, not OpenAndUnlock: info reads the trailer and asks for no password.
  int status = archive.Open(invocation.archive, console.err);
  if (status != kExitOk) return status;
  const ArchiveFacts& facts = archive.Facts();
  if (invocation.json)
    console.out << InfoJson(facts);
  else
    PrintInfo(facts, console.out);
  // Damaged blocks are reported on err after the full output, so the text or JSON is printed in
  // full before the warnings.
  for (const auto& [name, block] : {std::pair{"logo", facts.logo}, std::pair{"info", facts.info}}) {
    if (block.damaged)
      console.err << archive.Prefix() << "damaged archive: the " << name << " block cannot be inflated\n";
  }
  // Either damaged block turns an otherwise complete report into kExitNotArchive.
  return facts.logo.damaged || facts.info.damaged ? kExitNotArchive : kExitOk;
}

}  // namespace dad
