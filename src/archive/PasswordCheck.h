// The password digest: computed over the prepared password, compared with the
// 20 bytes stored in front of the notice text.
#pragma once

#include <string>

#include "archive/MainForm.h"

// Hashes `password` into form.PasswordDigest. Always true.
bool HashPassword(TMainForm& form, const std::string& password);
// True only when the 20 stored bytes at S - NoticeEnd - 20 equal PasswordDigest.
// A short read is a mismatch.
bool CheckPasswordDigest(TMainForm& form);
