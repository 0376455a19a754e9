// The stored password: a salted, slow one-way hash in the "Password" setting, and the check of a
// typed text against it.
#pragma once

#include <cstddef>

// A password has at most this many characters; longer texts are cut.
inline constexpr int kPasswordMaxChars = 39;

// The stored password is a salted, slow one-way hash: a version letter that fixes the method and
// its costs, then the salt and the hash in unpadded URL-safe base64, exactly 39 characters. It
// has no blanks, quotes or '=' that the settings file could take apart.
inline constexpr char kPasswordHashVersion = 'A';
inline constexpr size_t kPasswordSaltBytes = 12;
inline constexpr size_t kPasswordHashBytes = 16;
inline constexpr size_t kPasswordStoredChars = 39;

// Replaces the stored password with the one-way form of the text (at most 39 characters are
// used; letters count without case). An empty text clears the password. 1 on success; 0 when
// the hash could not be made, and the stored password is then left as it was.
int ScramblePassword(const char* text);
// True when the text is the stored password (compared in constant time through the hash); with
// no stored password, true exactly for the empty text. A stored value of another form matches
// nothing.
bool PasswordMatches(const char* text);
