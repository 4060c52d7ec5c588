// Passwords that hold: the generated password, and the warning for one that
// an offline attack on the stored SHA-1 finds quickly.
#include <gtest/gtest.h>

#include <set>

#include "DadTestSupport.h"
#include "MiniJson.h"
#include "dad/cli/PasswordStrength.h"
#include "support/TempFolder.h"

namespace dad {
namespace {

using dadtest::RunDad;

TEST(GeneratedPassword, ThirtyTwoEvenlyDrawnCharactersWithoutDollarOrBlank) {
  std::set<char> seen;
  std::set<std::string> passwords;
  for (int i = 0; i < 1000; ++i) {
    const std::optional<std::string> password = GeneratePassword();
    ASSERT_TRUE(password);
    ASSERT_EQ(password->size(), kGeneratedPasswordLength);
    for (char c : *password) {
      ASSERT_TRUE(c > ' ' && c <= '~' && c != '$') << *password;
      seen.insert(c);
    }
    passwords.insert(*password);
  }
  EXPECT_EQ(passwords.size(), 1000u);
  EXPECT_EQ(seen.size(), 93u);  // every character of the alphabet turns up in 32000 draws
  EXPECT_EQ(WeakPasswordWarning(*GeneratePassword(), false), "");
}

// The warning holds at both ends: what a hundred GPUs find within a thousand
// years is warned about, what holds for millennia is not.
TEST(WeakPassword, WhatAHundredGpusFindWithinAThousandYearsIsWarnedAbout) {
  const struct {
    const char* password;
    bool weak;
  } cases[] = {
      {"geheim", true},
      {"abcdefgh", true},                   // 8 lower-case letters: under a second
      {"Tr0ub4dor&3", true},                // 11 of mixed kinds: about 180 years
      {"Id3ntical$pw", false},              // 12 of mixed kinds: about 17000 years
      {"12345678901234567890", true},       // 20 digits: about 3 years
      {"abcdefghijklmnopqrstuvwx", false},  // 24 lower-case letters
      {"correct horse battery", false},     // lower case and blanks
      {"Sixteen-Chars-42", false},
      {"\xE4\xF6\xFC\xDF\xE4\xF6\xFC\xDF\xE4\xF6\xFC\xDF\xE4\xF6\xFC\xDF", false},  // CP1252 letters
  };
  for (const auto& c : cases) {
    const std::string warning = WeakPasswordWarning(c.password, false);
    EXPECT_EQ(!warning.empty(), c.weak) << c.password << ": " << warning;
    if (c.weak) {
      EXPECT_NE(warning.find("guesses, which a hundred GPUs try in "), std::string::npos) << warning;
    }
  }
  // The figure: 6 lower-case letters make 26^6, about 3 * 10^8 guesses.
  EXPECT_NE(WeakPasswordWarning("geheim", false).find("about 10^8 guesses"), std::string::npos);
}

// Both forms' figures side by side: 26^8, about 2 * 10^11 guesses, take some
// 20 seconds at 10^10 a second and about two years at 10^3.5 a second. Only
// the classic form is told to use --hardened.
TEST(WeakPassword, GivesTheTimeAgainstBothFormsAndAdvisesTheHardenedForm) {
  const std::string classic = WeakPasswordWarning("abcdefgh", false), hardened = WeakPasswordWarning("abcdefgh", true);
  EXPECT_NE(classic.find("about 20 seconds against the unsalted SHA-1"), std::string::npos) << classic;
  EXPECT_NE(classic.find("about 2 years against the Argon2id"), std::string::npos) << classic;
  EXPECT_NE(classic.find("pack with --hardened"), std::string::npos) << classic;
  EXPECT_EQ(hardened.find("pack with --hardened"), std::string::npos) << hardened;
  EXPECT_NE(hardened.find("--generate-password"), std::string::npos) << hardened;
}

class PackPassword : public ::testing::Test {
 protected:
  PackPassword() {
    dadtest::WriteFile(Path("stub.exe"), "MZ stand-in for the extractor");
    dadtest::WriteFile(Path("in/a.txt"), "alpha");
  }
  std::string Path(const std::string& relative) const { return temp_.File(relative); }
  dadtest::DadResult Pack(std::vector<std::string> options) {
    std::vector<std::string> args = {"pack", "-o", Path("out.exe"), "--stub", Path("stub.exe")};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(Path("in"));
    return RunDad(args);
  }
  // The archive opens with `password`, and only with it.
  void ExpectOpensWith(const std::string& password) {
    EXPECT_EQ(RunDad({"test", Path("out.exe"), "-p", password, "-q"}).status, kExitOk);
    EXPECT_EQ(RunDad({"test", Path("out.exe"), "-p", password + "x", "-q"}).status, kExitWrongPassword);
  }

  TempFolder temp_;
};

TEST_F(PackPassword, AWeakPasswordIsWarnedAboutEvenWhenQuiet) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{"-p", "geheim"}, {"-p", "geheim", "-q"}}) {
    const dadtest::DadResult packed = Pack(options);
    EXPECT_EQ(packed.status, kExitOk);
    EXPECT_EQ(packed.err.rfind("dad: warning: this password is weak", 0), 0u) << packed.err;
  }
  EXPECT_EQ(Pack({"-p", "Sixteen-Chars-42", "-q"}).err, "");
}

TEST_F(PackPassword, AGeneratedPasswordIsShownOnceAndOpensTheArchive) {
  const dadtest::DadResult packed = Pack({"--generate-password", "-q"});
  ASSERT_EQ(packed.status, kExitOk) << packed.err;
  const std::string prefix = "dad: the generated password, shown this once: ";
  ASSERT_EQ(packed.err.rfind(prefix, 0), 0u) << packed.err;
  const std::string password = packed.err.substr(prefix.size(), kGeneratedPasswordLength);
  EXPECT_EQ(packed.err, prefix + password + "\n");  // no warning
  ExpectOpensWith(password);
}

TEST_F(PackPassword, JsonCarriesTheGeneratedPasswordInsteadOfStderr) {
  const dadtest::DadResult packed = Pack({"--generate-password", "--json"});
  ASSERT_EQ(packed.status, kExitOk) << packed.err;
  EXPECT_EQ(packed.err, "");
  const minijson::Value report = minijson::Parse(packed.out);
  EXPECT_EQ(report["files"].number, 1);
  ExpectOpensWith(report["password"].text);
  // A password of one's own is never echoed.
  const dadtest::DadResult typed = Pack({"-p", "Sixteen-Chars-42", "--json"});
  EXPECT_EQ(minijson::Parse(typed.out).members.count("password"), 0u) << typed.out;
}

TEST_F(PackPassword, GeneratingExcludesAGivenPassword) {
  const dadtest::DadResult packed = Pack({"--generate-password", "-p", "Sixteen-Chars-42"});
  EXPECT_EQ(packed.status, kExitUsage);
  EXPECT_NE(packed.err.find("exclude each other"), std::string::npos) << packed.err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.exe")));
}

}  // namespace
}  // namespace dad
