// How long a password holds. Today's form stores the password's plain SHA-1,
// without salt, and the AES key is the password's own bytes: whoever holds an
// archive can test guesses offline as fast as SHA-1 runs, billions a second on
// one GPU. The hardened form derives the key with Argon2id (64 MiB, three
// passes by default), which holds a GPU to thousands a second. Only a long
// random password holds against either for long.
#pragma once

#include <optional>
#include <string>

namespace dad {

constexpr size_t kGeneratedPasswordLength = 32;

// kGeneratedPasswordLength characters from the system's random source, drawn
// evenly from the printable ASCII characters other than blank and "$" (93 of
// them: about 209 bits), so that the text needs no escape and types on any
// keyboard. Nothing when the system gives no random bytes.
std::optional<std::string> GeneratePassword();

// A warning for a password that a well-funded attacker (a hundred GPUs, each
// testing 10^10 guesses a second against the unsalted SHA-1) would find by
// trying every password of its length and kinds of character in less than a
// thousand years, with the figures: the guesses, the time at that rate, and
// one GPU's time against both forms; "" for a password that holds longer.
std::string WeakPasswordWarning(const std::string& password, bool hardened);

}  // namespace dad
