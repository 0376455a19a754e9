#include "tools/archive_tools/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>

#include "engine/archive/resource_stream.h"

namespace archive_tools {

namespace {

constexpr char kIndexName[] = "RESOURCE.MAP";
constexpr char kDataName[] = "RESOURCE.001";
constexpr size_t kNameField = 13;
constexpr size_t kMemberHeader = 17;
constexpr uint8_t kDefaultPositions[4] = {0, 1, 5, 7};
constexpr int kMaxPosition = 12;

void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
    uint8_t field[kNameField] = {};
    std::memcpy(field, name.data(), std::min(name.size(), kNameField - 1));
    out.insert(out.end(), field, field + kNameField);
}

bool AllowedNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Whether every key is non-zero (zero ends an index table) and no two are equal.
bool KeysUnique(const std::vector<std::string>& names, const uint8_t positions[4],
                std::string* firstClash) {
    std::unordered_map<uint32_t, size_t> seen;
    seen.reserve(names.size() * 2);
    for (size_t i = 0; i < names.size(); ++i) {
        const uint32_t key = NameKeyWith(names[i].c_str(), positions);
        if (key == 0) {
            if (firstClash) *firstClash = names[i] + " has the key 0";
            return false;
        }
        auto [it, inserted] = seen.emplace(key, i);
        if (!inserted) {
            if (firstClash) *firstClash = names[it->second] + " and " + names[i];
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>* data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The archive's files are looked for with their own spelling, then in lower case.
std::filesystem::path FindFile(const std::string& dir, const std::string& name) {
    std::filesystem::path exact = std::filesystem::path(dir) / name;
    if (std::filesystem::exists(exact)) return exact;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::filesystem::path folded = std::filesystem::path(dir) / lower;
    return std::filesystem::exists(folded) ? folded : exact;
}

bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

bool NormalizeMemberName(const std::string& name, std::string* upper, std::string* error) {
    std::string u = name;
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    const size_t dot = u.find('.');
    const std::string base = u.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : u.substr(dot + 1);
    bool ok = !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
              (dot == std::string::npos || !ext.empty());
    for (char c : base + ext) ok = ok && AllowedNameChar(c);
    if (!ok) {
        *error = "'" + name + "' is not an 8.3 file name";
        return false;
    }
    *upper = u;
    return true;
}

bool ChooseKeyPositions(const std::vector<std::string>& upperNames, uint8_t positions[4],
                        std::string* error) {
    const std::set<std::string> distinct(upperNames.begin(), upperNames.end());
    if (distinct.size() != upperNames.size()) {
        for (size_t i = 0; i < upperNames.size(); ++i) {
            for (size_t j = i + 1; j < upperNames.size(); ++j) {
                if (upperNames[i] == upperNames[j]) {
                    *error = "the member name " + upperNames[i] + " appears twice";
                    return false;
                }
            }
        }
    }
    std::string clash;
    if (KeysUnique(upperNames, kDefaultPositions, &clash)) {
        std::memcpy(positions, kDefaultPositions, 4);
        return true;
    }
    uint8_t p[4];
    for (int a = 0; a <= kMaxPosition; ++a) {
        for (int b = 0; b <= kMaxPosition; ++b) {
            for (int c = 0; c <= kMaxPosition; ++c) {
                for (int d = 0; d <= kMaxPosition; ++d) {
                    p[0] = static_cast<uint8_t>(a);
                    p[1] = static_cast<uint8_t>(b);
                    p[2] = static_cast<uint8_t>(c);
                    p[3] = static_cast<uint8_t>(d);
                    if (KeysUnique(upperNames, p, nullptr)) {
                        std::memcpy(positions, p, 4);
                        return true;
                    }
                }
            }
        }
    }
    *error = "no choice of key positions keeps the member names apart (" + clash + ")";
    return false;
}

bool BuildArchive(const std::vector<ArchiveMember>& members, BuiltArchive* out,
                  std::string* error) {
    if (members.size() > 0xFFFF) {
        *error = "an index holds at most 65,535 members";
        return false;
    }
    std::vector<std::string> names;
    for (const ArchiveMember& member : members) {
        std::string upper;
        if (!NormalizeMemberName(member.name, &upper, error)) return false;
        names.push_back(upper);
    }
    if (!ChooseKeyPositions(names, out->keyPositions, error)) return false;

    out->dataFile.clear();
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < members.size(); ++i) {
        const uint64_t end = out->dataFile.size() + kMemberHeader + members[i].data.size();
        if (end > 0xFFFFFFFFull) {
            *error = "the data file would be larger than 4 GB";
            return false;
        }
        offsets.push_back(static_cast<uint32_t>(out->dataFile.size()));
        PutName(out->dataFile, names[i]);
        PutLe32(out->dataFile, static_cast<uint32_t>(members[i].data.size()));
        out->dataFile.insert(out->dataFile.end(), members[i].data.begin(), members[i].data.end());
    }

    out->index.assign(out->keyPositions, out->keyPositions + 4);
    PutLe16(out->index, 1);
    PutName(out->index, kDataName);
    PutLe16(out->index, static_cast<uint16_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        PutLe32(out->index, NameKeyWith(names[i].c_str(), out->keyPositions));
        PutLe32(out->index, offsets[i]);
    }
    return true;
}

bool WriteArchive(const std::string& dir, const std::vector<ArchiveMember>& members,
                  std::string* error) {
    BuiltArchive built;
    if (!BuildArchive(members, &built, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& [name, bytes] :
         {std::pair{kIndexName, &built.index}, std::pair{kDataName, &built.dataFile}}) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        file.close();
        if (!file) {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

bool ReadArchive(const std::string& dir, ArchiveListing* out, std::string* error) {
    *out = ArchiveListing{};
    std::vector<uint8_t> index;
    const std::filesystem::path indexPath = FindFile(dir, kIndexName);
    if (!ReadFile(indexPath, &index)) {
        *error = "cannot read " + indexPath.string();
        return false;
    }
    size_t at = 0;
    auto need = [&](size_t n) {
        if (index.size() - at >= n) return true;
        *error = indexPath.string() + " is truncated at offset " + std::to_string(at);
        return false;
    };
    if (!need(6)) return false;
    std::memcpy(out->keyPositions, index.data(), 4);
    const uint16_t files = static_cast<uint16_t>(index[4] | index[5] << 8);
    at = 6;
    for (uint16_t f = 1; f <= files; ++f) {
        if (!need(kNameField + 2)) return false;
        std::string name(reinterpret_cast<const char*>(index.data() + at),
                         strnlen(reinterpret_cast<const char*>(index.data() + at), kNameField - 1));
        const uint16_t count =
            static_cast<uint16_t>(index[at + kNameField] | index[at + kNameField + 1] << 8);
        at += kNameField + 2;
        out->dataFiles.push_back(name);
        if (!need(size_t{count} * 8)) return false;
        if (!PlainFileName(name)) {
            *error = "the index names the data file '" + name + "', which is not a plain file name";
            return false;
        }
        const std::filesystem::path dataPath = FindFile(dir, name);
        std::ifstream data(dataPath, std::ios::binary);
        if (!data) {
            *error = "cannot read " + dataPath.string();
            return false;
        }
        data.seekg(0, std::ios::end);
        const auto dataSize = static_cast<uint64_t>(data.tellg());
        for (uint16_t e = 0; e < count; ++e, at += 8) {
            ArchiveEntry entry;
            entry.key = Le32(index.data() + at);
            entry.offset = Le32(index.data() + at + 4);
            entry.dataFile = f;
            uint8_t header[kMemberHeader];
            if (uint64_t{entry.offset} + kMemberHeader > dataSize) {
                *error = "entry " + std::to_string(e) + " points past the end of " + name;
                return false;
            }
            data.seekg(entry.offset);
            data.read(reinterpret_cast<char*>(header), kMemberHeader);
            entry.name.assign(reinterpret_cast<const char*>(header),
                              strnlen(reinterpret_cast<const char*>(header), kNameField - 1));
            entry.size = Le32(header + kNameField);
            if (uint64_t{entry.offset} + kMemberHeader + entry.size > dataSize) {
                *error = "member " + entry.name + " runs past the end of " + name;
                return false;
            }
            out->entries.push_back(entry);
        }
    }
    return true;
}

bool ReadMember(const std::string& dir, const ArchiveListing& listing, const ArchiveEntry& entry,
                std::vector<uint8_t>* data, std::string* error) {
    if (entry.dataFile < 1 || entry.dataFile > listing.dataFiles.size()) {
        *error = "bad data file number";
        return false;
    }
    const std::filesystem::path path = FindFile(dir, listing.dataFiles[entry.dataFile - 1]);
    std::ifstream in(path, std::ios::binary);
    data->resize(entry.size);
    in.seekg(std::streamoff{entry.offset} + static_cast<std::streamoff>(kMemberHeader));
    in.read(reinterpret_cast<char*>(data->data()), entry.size);
    if (!in) {
        *error = "cannot read member " + entry.name + " from " + path.string();
        return false;
    }
    return true;
}

}  // namespace archive_tools
