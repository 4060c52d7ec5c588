#include "dad/cli/PasswordStrength.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/Random.h"

namespace dad {

namespace {

// Guesses a second that one current GPU tests against an unsalted SHA-1, and
// that a well-funded attacker's hundred GPUs test.
constexpr double kGuessesPerSecondLog10 = 10;
constexpr double kFundedGuessesPerSecondLog10 = kGuessesPerSecondLog10 + 2;
// A password that holds: a thousand years at the funded rate.
const double kHoldsForSecondsLog10 = std::log10(1000 * 3.15576e7);
// Against Argon2id at the hardened default (64 MiB, three passes): each
// guess moves about 400 MB through memory, and a GPU's 1 TB/s of bandwidth
// gives a few thousand of them a second.
constexpr double kHardenedGuessesPerSecondLog10 = 3.5;

std::string Alphabet() {
  std::string alphabet;
  for (char c = '!'; c <= '~'; ++c) {
    if (c != '$') alphabet += c;
  }
  return alphabet;
}

// The characters a guesser must try for each position: the sum of the kinds
// the password uses.
int AlphabetSize(const std::string& password) {
  bool digit = false, lower = false, upper = false, symbol = false, high = false;
  for (unsigned char c : password) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c >= 'a' && c <= 'z')
      lower = true;
    else if (c >= 'A' && c <= 'Z')
      upper = true;
    else if (c < 0x80)
      symbol = true;
    else
      high = true;
  }
  return 10 * digit + 26 * lower + 26 * upper + 33 * symbol + 128 * high;
}

std::string Duration(double secondsLog10) {
  struct Unit {
    const char* name;
    double seconds;
  };
  const Unit units[] = {{"years", 3.15576e7}, {"days", 86400}, {"hours", 3600}, {"minutes", 60}};
  if (secondsLog10 > 15) return "about 10^" + std::to_string(static_cast<int>(secondsLog10 - 7.5)) + " years";
  const double seconds = std::pow(10.0, secondsLog10);
  for (const Unit& unit : units) {
    if (seconds >= unit.seconds)
      return "about " + std::to_string(static_cast<long long>(seconds / unit.seconds)) + " " + unit.name;
  }
  return seconds < 1 ? "less than a second" : "about " + std::to_string(static_cast<long long>(seconds)) + " seconds";
}

}  // namespace

std::optional<std::string> GeneratePassword() {
  const std::string alphabet = Alphabet();
  // A byte is taken only below the largest multiple of the alphabet's size,
  // so that every character is as likely as any other.
  const unsigned limit = 256 - 256 % alphabet.size();
  std::string password;
  while (password.size() < kGeneratedPasswordLength) {
    uint8_t bytes[64];
    if (!platform::FillRandom(bytes, sizeof bytes)) return std::nullopt;
    for (uint8_t byte : bytes) {
      if (byte < limit && password.size() < kGeneratedPasswordLength) password += alphabet[byte % alphabet.size()];
    }
  }
  return password;
}

std::string WeakPasswordWarning(const std::string& password, bool hardened) {
  const int alphabet = AlphabetSize(password);
  const double guessesLog10 = static_cast<double>(password.size()) * std::log10(std::max(alphabet, 2));
  if (guessesLog10 - kFundedGuessesPerSecondLog10 >= kHoldsForSecondsLog10) return "";
  char guesses[32];
  std::snprintf(guesses, sizeof guesses, "10^%.0f", std::floor(guessesLog10));
  return "this password is weak: " + std::to_string(password.size()) + " characters from an alphabet of about " +
         std::to_string(alphabet) + " make about " + guesses + " guesses, which a hundred GPUs try in " +
         Duration(guessesLog10 - kFundedGuessesPerSecondLog10) +
         " (one GPU, at 10^10 a second: " + Duration(guessesLog10 - kGuessesPerSecondLog10) +
         " against the unsalted SHA-1 of today's form; at a few thousand a second: " +
         Duration(guessesLog10 - kHardenedGuessesPerSecondLog10) + " against the Argon2id of --hardened). " +
         (hardened ? std::string("Even so: ")
                   : std::string("The archive can be attacked offline: pack with --hardened, and ")) +
         "use --generate-password, or at least 16 random characters of mixed kinds.";
}

}  // namespace dad
