// The screen-saver password is never kept in a form that gives it back: the "Password" setting
// holds a salted argon2id hash of it, and a typed text is checked by hashing it with the same
// salt and comparing in constant time. This is the one file that uses the crypto library.
#include "engine/frame/password_hash.h"

#include <sodium.h>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/base/settings.h"

namespace {

static_assert(kPasswordStoredChars + 1 <= sizeof(SettingsRecord::password),
              "the stored form must fit the Password setting");

// Version 'A': argon2id with these costs. Small enough for the engine (8 MiB for the length of
// one check, some tens of milliseconds), slow enough that a copied settings file does not give
// the password away by trying words.
constexpr unsigned long long kOpsLimit = 4;
constexpr size_t kMemLimit = size_t{8} << 20;
// The library takes a 16-byte salt; the stored 12 random bytes are completed by this tag, which
// adds no secrecy but keeps the stored form within 39 characters.
constexpr unsigned char kSaltTag[] = {'t', 'i', 'd', 'e'};
static_assert(kPasswordSaltBytes + sizeof kSaltTag == crypto_pwhash_SALTBYTES);
static_assert(kPasswordHashBytes >= crypto_pwhash_BYTES_MIN);

constexpr int kBase64 = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
constexpr size_t kSaltChars = 16;  // 12 bytes in unpadded base64
constexpr size_t kHashChars = 22;  // 16 bytes
static_assert(1 + kSaltChars + kHashChars == kPasswordStoredChars);
static_assert(sodium_base64_ENCODED_LEN(kPasswordSaltBytes, kBase64) == kSaltChars + 1);
static_assert(sodium_base64_ENCODED_LEN(kPasswordHashBytes, kBase64) == kHashChars + 1);

// What is hashed: at most 39 characters, letters in upper case (the password fields type upper
// case, so a text from anywhere else is taken the same way). Wiped when it goes.
struct HashInput {
    char text[kPasswordMaxChars + 1] = {};
    size_t length = 0;
    explicit HashInput(const char* from) {
        while (from && from[length] && length < static_cast<size_t>(kPasswordMaxChars)) {
            const unsigned char c = static_cast<unsigned char>(from[length]);
            text[length] = c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
            ++length;
        }
    }
    ~HashInput() { sodium_memzero(text, sizeof text); }
    HashInput(const HashInput&) = delete;
    HashInput& operator=(const HashInput&) = delete;
};

bool Hash(const HashInput& input, const unsigned char* salt, unsigned char* hash) {
    if (sodium_init() < 0) return false;
    unsigned char fullSalt[crypto_pwhash_SALTBYTES];
    std::memcpy(fullSalt, salt, kPasswordSaltBytes);
    std::memcpy(fullSalt + kPasswordSaltBytes, kSaltTag, sizeof kSaltTag);
    return crypto_pwhash(hash, kPasswordHashBytes, input.text, input.length, fullSalt, kOpsLimit,
                         kMemLimit, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Decodes exactly `bytes` bytes from exactly `chars` characters.
bool Decode(const char* text, size_t chars, unsigned char* out, size_t bytes) {
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(out, bytes, text, chars, nullptr, &length, &end, kBase64) != 0)
        return false;
    return length == bytes && end == text + chars;
}

}  // namespace

int ScramblePassword(const char* text) {
    const HashInput input(text);
    if (input.length == 0) {
        Settings.password[0] = '\0';
        return 1;
    }
    if (sodium_init() < 0) return 0;
    unsigned char salt[kPasswordSaltBytes];
    unsigned char hash[kPasswordHashBytes];
    randombytes_buf(salt, sizeof salt);
    if (!Hash(input, salt, hash)) return 0;

    char stored[kPasswordStoredChars + 1];
    stored[0] = kPasswordHashVersion;
    sodium_bin2base64(stored + 1, kSaltChars + 1, salt, sizeof salt, kBase64);
    sodium_bin2base64(stored + 1 + kSaltChars, kHashChars + 1, hash, sizeof hash, kBase64);
    std::memcpy(Settings.password, stored, sizeof stored);
    return 1;
}

bool PasswordMatches(const char* text) {
    const HashInput input(text);
    const char* stored = Settings.password;
    if (stored[0] == '\0') return input.length == 0;
    // Anything but the whole current form (a damaged file, a value of an older engine) matches
    // no text: guessing what it once meant could only open the lock.
    if (strnlen(stored, sizeof Settings.password) != kPasswordStoredChars ||
        stored[0] != kPasswordHashVersion)
        return false;
    unsigned char salt[kPasswordSaltBytes];
    unsigned char want[kPasswordHashBytes];
    unsigned char got[kPasswordHashBytes];
    if (!Decode(stored + 1, kSaltChars, salt, sizeof salt) ||
        !Decode(stored + 1 + kSaltChars, kHashChars, want, sizeof want))
        return false;
    if (!Hash(input, salt, got)) return false;
    return sodium_memcmp(got, want, sizeof got) == 0;
}
