// The registry: the current user's keys, kept in the file "registry.dat" in the Windows folder.
//
// The file is read once, at the first registry call, and replaced on every change (a created key,
// a set or deleted value) by a temporary file in the same folder that is synced and renamed over
// it, so the old keys are either wholly there or wholly replaced. A change that cannot be written
// is undone and reported; the keys in memory always match the file.
//
// File format (all numbers 32-bit little-endian):
//   "TIDEREG" 0x01                       eight bytes of signature
//   records, each:
//     'K' pathLength path check          a key ("Software\Maker\Program", as first written)
//     'V' pathLength path nameLength name type dataLength data check
//                                        a value of that key
//   where check is the FNV-1a hash of the record's bytes before it.
// A key's record comes before its values' records. A damaged file is read as far as it is sound:
// reading stops at the first record that is cut short, too long or fails its check, and the
// bytes from there on are kept as they are at the end of every later write, never interpreted.
//
// One thread only: the keys and handles are process-wide and unguarded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/host_paths.h"
#include "kernel/host_registry.h"
#include "win_kernel.h"

namespace platform {
namespace {

constexpr char kSignature[8] = {'T', 'I', 'D', 'E', 'R', 'E', 'G', 1};
constexpr const char* kFileName = "registry.dat";
// A registry file larger than this is not ours: reading stops there and changes are refused,
// so nothing beyond it is ever lost.
constexpr size_t kMaxFileBytes = 64u << 20;
constexpr int kMaxHandles = 256;
constexpr uintptr_t kHandleBase = 0x7E600000u;

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct Key {
    std::string path;  // below HKEY_CURRENT_USER; "" is HKEY_CURRENT_USER itself
    std::vector<Value> values;
};

struct Store {
    bool loaded = false;
    std::vector<Key> keys;
    std::string unsoundTail;  // bytes of the file after its sound part
    bool unusable = false;    // something is there that cannot be read as a regular file
    bool tooLarge = false;
    bool existed = false;
    mode_t mode = 0600;
};

struct OpenKey {
    bool used = false;
    std::string path;
    REGSAM access = 0;
};

Store g_store;
OpenKey g_handles[kMaxHandles];
bool g_failBeforeRename = false;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

uint32_t Fnv1a(const std::string& bytes, size_t begin, size_t end) {
    uint32_t hash = 2166136261u;
    for (size_t i = begin; i < end; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

void PutNumber(std::string& out, uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(number >> shift));
}

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Reads from a file image with every length checked against what is left.
struct Reader {
    const std::string& bytes;
    size_t at;
    bool Number(uint32_t& number) {
        if (bytes.size() - at < 4) return false;
        number = 0;
        for (int i = 0; i < 4; ++i)
            number |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    bool Text(std::string& text) {
        uint32_t length = 0;
        if (!Number(length) || bytes.size() - at < length) return false;
        text.assign(bytes, at, length);
        at += length;
        return true;
    }
};

Key* FindKey(std::vector<Key>& keys, const std::string& path) {
    for (Key& key : keys)
        if (SameName(key.path, path)) return &key;
    return nullptr;
}

Value* FindValue(Key& key, const std::string& name) {
    for (Value& value : key.values)
        if (SameName(value.name, name)) return &value;
    return nullptr;
}

// Makes the key and every key above it; returns it. Parents keep the spelling they have.
Key& MakeKey(std::vector<Key>& keys, const std::string& path) {
    size_t from = 0;
    std::string spelled;
    while (true) {
        size_t slash = path.find('\\', from);
        std::string prefix = path.substr(0, slash);
        std::string part =
            path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        spelled = spelled.empty() ? part : spelled + "\\" + part;
        if (Key* found = FindKey(keys, prefix)) {
            spelled = found->path;
        } else {
            keys.push_back(Key{spelled, {}});
        }
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return *FindKey(keys, path);
}

// Parses a file image: the keys of its sound part, and where that part ends.
size_t Parse(const std::string& bytes, std::vector<Key>& keys) {
    if (bytes.size() < sizeof kSignature ||
        std::memcmp(bytes.data(), kSignature, sizeof kSignature))
        return 0;
    size_t sound = sizeof kSignature;
    while (sound < bytes.size()) {
        Reader reader{bytes, sound};
        char tag = bytes[reader.at++];
        std::string path;
        Value value;
        uint32_t check = 0;
        if (tag != 'K' && tag != 'V') break;
        if (!reader.Text(path) || (tag == 'K' && path.empty())) break;
        if (tag == 'V' &&
            !(reader.Text(value.name) && reader.Number(value.type) && reader.Text(value.data)))
            break;
        size_t checked = reader.at;
        if (!reader.Number(check) || check != Fnv1a(bytes, sound, checked)) break;
        // A path or name with a NUL, or an empty key name, is not one we wrote.
        if (path.find('\0') != std::string::npos || value.name.find('\0') != std::string::npos ||
            (!path.empty() && (path.front() == '\\' || path.back() == '\\')) ||
            path.find("\\\\") != std::string::npos)
            break;
        Key& key = MakeKey(keys, path);
        if (tag == 'V') {
            if (Value* old = FindValue(key, value.name))
                *old = value;
            else
                key.values.push_back(value);
        }
        sound = reader.at;
    }
    return sound;
}

std::string Serialize(const std::vector<Key>& keys, const std::string& tail) {
    std::string out(kSignature, sizeof kSignature);
    for (const Key& key : keys) {
        size_t begin = out.size();
        if (!key.path.empty()) {  // HKEY_CURRENT_USER itself is always there
            out.push_back('K');
            PutText(out, key.path);
            PutNumber(out, Fnv1a(out, begin, out.size()));
        }
        for (const Value& value : key.values) {
            begin = out.size();
            out.push_back('V');
            PutText(out, key.path);
            PutText(out, value.name);
            PutNumber(out, value.type);
            PutText(out, value.data);
            PutNumber(out, Fnv1a(out, begin, out.size()));
        }
    }
    return out + tail;
}

std::string RegistryPath() {
    std::string folder = WindowsFolder();
    if (folder.empty()) return std::string();
    if (folder.back() != '/') folder += '/';
    return folder + kFileName;
}

void Load() {
    if (g_store.loaded) return;
    g_store = Store();
    g_store.loaded = true;
    g_store.keys.push_back(Key{"", {}});
    std::string path = RegistryPath();
    if (path.empty()) {
        g_store.unusable = true;
        return;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) g_store.unusable = true;
        return;
    }
    g_store.existed = true;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) close(fd);
        g_store.unusable = true;
        return;
    }
    g_store.mode = info.st_mode & 07777;
    std::string bytes;
    char chunk[65536];
    while (bytes.size() < kMaxFileBytes) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    if (bytes.size() >= kMaxFileBytes) {
        bytes.resize(kMaxFileBytes);
        g_store.tooLarge = true;
    }
    size_t sound = Parse(bytes, g_store.keys);
    g_store.unsoundTail = bytes.substr(sound);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes `keys` as the new registry file; on success they become the keys in memory.
LSTATUS Commit(std::vector<Key>& keys) {
    if (g_store.unusable) return ERROR_ACCESS_DENIED;
    if (g_store.tooLarge) return ERROR_INVALID_PARAMETER;
    std::string path = RegistryPath();
    std::string folder = path.substr(0, path.find_last_of('/'));
    std::string temp = folder + "/." + kFileName + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ERROR_ACCESS_DENIED;
    bool ok = fchmod(fd, g_store.existed ? g_store.mode : 0600) == 0 &&
              WriteAll(fd, Serialize(keys, g_store.unsoundTail)) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && g_failBeforeRename) ok = false;
    if (!ok || rename(name.data(), path.c_str()) != 0) {
        unlink(name.data());
        return ERROR_WRITE_FAULT;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    g_store.existed = true;
    g_store.keys.swap(keys);
    return ERROR_SUCCESS;
}

// The open key a handle names, or null. HKEY_CURRENT_USER is always open with every right;
// the other roots are known but refused.
const OpenKey* Lookup(HKEY handle, LSTATUS& status) {
    static OpenKey currentUser{true, "", KEY_ALL_ACCESS};
    status = ERROR_SUCCESS;
    if (handle == HKEY_CURRENT_USER) return &currentUser;
    if (handle == HKEY_CLASSES_ROOT || handle == HKEY_LOCAL_MACHINE || handle == HKEY_USERS) {
        status = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    uintptr_t number = reinterpret_cast<uintptr_t>(handle);
    if (number >= kHandleBase && (number - kHandleBase) % 4 == 0 &&
        (number - kHandleBase) / 4 < kMaxHandles) {
        const OpenKey& open = g_handles[(number - kHandleBase) / 4];
        if (open.used) return &open;
    }
    status = ERROR_INVALID_HANDLE;
    return nullptr;
}

// The full path of `subKey` below an open key, checked: '\' separates key names, one trailing
// '\' is ignored, a leading one or an empty name is refused.
LSTATUS JoinPath(const std::string& base, const char* subKey, std::string& path) {
    std::string sub = subKey ? subKey : "";
    if (!sub.empty() && sub.back() == '\\') sub.pop_back();
    if (sub.empty()) {
        if (subKey && subKey[0] == '\\') return ERROR_BAD_PATHNAME;
        path = base;
        return ERROR_SUCCESS;
    }
    if (sub.front() == '\\' || sub.find("\\\\") != std::string::npos) return ERROR_BAD_PATHNAME;
    path = base.empty() ? sub : base + "\\" + sub;
    return ERROR_SUCCESS;
}

LSTATUS NewHandle(const std::string& path, REGSAM access, PHKEY result) {
    for (int slot = 0; slot < kMaxHandles; ++slot) {
        if (g_handles[slot].used) continue;
        g_handles[slot] = OpenKey{true, path, access};
        *result = reinterpret_cast<HKEY>(kHandleBase + static_cast<uintptr_t>(slot) * 4);
        return ERROR_SUCCESS;
    }
    return ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

void ForgetRegistry() {
    g_store = Store();
    for (OpenKey& open : g_handles) open = OpenKey();
}

void SetRegistryFailBeforeRename(bool on) {
    g_failBeforeRename = on;
}

}  // namespace platform

using namespace platform;

LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className,
                               DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                               PHKEY result, LPDWORD disposition) {
    (void)reserved;
    (void)className;
    (void)options;
    (void)security;
    if (!result) return ERROR_INVALID_PARAMETER;
    LSTATUS status;
    const OpenKey* open = Lookup(key, status);
    if (!open) return status;
    std::string path;
    if ((status = JoinPath(open->path, subKey, path)) != ERROR_SUCCESS) return status;
    Load();
    bool created = false;
    if (!FindKey(g_store.keys, path)) {
        std::vector<Key> keys = g_store.keys;
        MakeKey(keys, path);
        if ((status = Commit(keys)) != ERROR_SUCCESS) return status;
        created = true;
    }
    if ((status = NewHandle(FindKey(g_store.keys, path)->path, access, result)) != ERROR_SUCCESS)
        return status;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    (void)options;
    if (!result) return ERROR_INVALID_PARAMETER;
    LSTATUS status;
    const OpenKey* open = Lookup(key, status);
    if (!open) return status;
    std::string path;
    if ((status = JoinPath(open->path, subKey, path)) != ERROR_SUCCESS) return status;
    Load();
    Key* found = FindKey(g_store.keys, path);
    if (!found) return ERROR_FILE_NOT_FOUND;
    return NewHandle(found->path, access, result);
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD size) {
    if (reserved) return ERROR_INVALID_PARAMETER;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    LSTATUS status;
    const OpenKey* open = Lookup(key, status);
    if (!open) return status;
    if (!(open->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    Load();
    Key* found = FindKey(g_store.keys, open->path);
    Value* value = found ? FindValue(*found, valueName ? valueName : "") : nullptr;
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (type) *type = value->type;
    DWORD needed = static_cast<DWORD>(value->data.size());
    if (!size) return ERROR_SUCCESS;
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data && needed) std::memcpy(data, value->data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD size) {
    (void)reserved;
    if (!data && size) return ERROR_NOACCESS;
    LSTATUS status;
    const OpenKey* open = Lookup(key, status);
    if (!open) return status;
    if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    Load();
    std::vector<Key> keys = g_store.keys;
    Key* found = FindKey(keys, open->path);
    if (!found) return ERROR_INVALID_HANDLE;
    Value fresh{valueName ? valueName : "", type,
                std::string(reinterpret_cast<const char*>(data), data ? size : 0)};
    if (Value* old = FindValue(*found, fresh.name)) {
        old->type = fresh.type;
        old->data = fresh.data;
    } else {
        found->values.push_back(fresh);
    }
    return Commit(keys);
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName) {
    LSTATUS status;
    const OpenKey* open = Lookup(key, status);
    if (!open) return status;
    if (!(open->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    Load();
    std::vector<Key> keys = g_store.keys;
    Key* found = FindKey(keys, open->path);
    Value* value = found ? FindValue(*found, valueName ? valueName : "") : nullptr;
    if (!value) return ERROR_FILE_NOT_FOUND;
    found->values.erase(found->values.begin() + (value - found->values.data()));
    return Commit(keys);
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
    LSTATUS status;
    if (!Lookup(key, status)) return status;
    uintptr_t number = reinterpret_cast<uintptr_t>(key);
    if (key != HKEY_CURRENT_USER) g_handles[(number - kHandleBase) / 4] = OpenKey();
    return ERROR_SUCCESS;
}
