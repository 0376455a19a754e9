/*
 * Builds, writes and reads archives that consist of an index and data files in which each member
 * follows a header with its name and size. Building in memory and writing to disk share one layout
 * step, which checks the names, picks key positions that keep their keys apart and fixes every
 * offset before any output is made. Reading goes the other way: the index gives keys and offsets,
 * the headers give names and sizes, and the resulting entries are what a reader later uses to
 * fetch the data. Failures return false with the reason in the error string.
 */
#include "tools/archive_tools/archive_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/archive/archive_format.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"

namespace archive_tools {

namespace {

using archive_format::kKeyPositions;
using archive_format::kMemberHeader;
using archive_format::kNameField;

// An index of 65,535 data files of 65,535 members each would take 32 GB; anything larger than
// this is not an index the tools can hold in memory.
constexpr uint64_t kIndexSizeLimit = uint64_t{1} << 30;

// The field is filled with zeros and given at most kNameField - 1 characters, so the stored name
// is ended by a NUL; a longer one is cut without notice.
void AppendName(std::vector<uint8_t>& out, const std::string& name) {
    uint8_t field[kNameField] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), kNameField - 1));
    out.insert(out.end(), field, field + kNameField);
}

// A name field: up to 12 characters, ended by the first NUL.
std::string NameFromField(const uint8_t* field) {
    const auto* text = reinterpret_cast<const char*>(field);
    // strnlen stops at the last place of the field even if no NUL came before, as may happen in a
    // damaged archive.
    return std::string(text, strnlen(text, kNameField - 1));
}

// Lower-case letters are not accepted, so names have to be folded first. The dot is missing too,
// which is how a second dot in a name gets refused.
bool AllowedNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Whether every key is non-zero (zero ends an index table) and no two are equal.
bool KeysUnique(const std::vector<std::string>& names, const uint8_t positions[kKeyPositions],
                std::string* firstClash) {
    // Maps each key to the first name that has it, so that a clash can be reported with both
    // names. A caller that needs only the answer passes a null firstClash.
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

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The archive's files are looked for with their own spelling, then in lower case. A name that
// stands in the folder in any form (a dangling link too) is the one used, so that messages speak
// of what is really there.
std::filesystem::path FindFile(const std::string& dir, const std::string& name) {
    std::error_code ec;
    std::filesystem::path exact = std::filesystem::path(dir) / name;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    std::filesystem::path folded = std::filesystem::path(dir) / LowerCase(name);
    // If neither spelling is there the exact one is returned, so that the caller's failed open
    // names the file as the format spells it.
    return std::filesystem::exists(std::filesystem::symlink_status(folded, ec)) ? folded : exact;
}

// The name comes from an index and is joined to the archive's folder, so separators, a drive colon
// and the two dot names, which could lead elsewhere, are refused.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

// What both ways of building an archive share: the checked names, the key positions, where each
// member's header goes in the data file, and the whole index.
struct ArchiveLayout {
    // Upper-case names in the order of the members: names[i], offsets[i] and members[i] belong
    // together.
    std::vector<std::string> names;
    std::vector<uint32_t> offsets;
    uint8_t keyPositions[kKeyPositions] = {};
    std::vector<uint8_t> index;
};

// Expects a fresh layout, since names and offsets are appended. The key positions are settled
// before the index is built, because each key in the table depends on them.
bool LayOut(const std::vector<ArchiveMember>& members, ArchiveLayout* layout, std::string* error) {
    if (members.size() > 0xFFFF) {
        *error = "an index holds at most 65,535 members";
        return false;
    }
    for (const ArchiveMember& member : members) {
        std::string upper;
        if (!NormalizeMemberName(member.name, &upper, error)) return false;
        layout->names.push_back(upper);
    }
    if (!ChooseKeyPositions(layout->names, layout->keyPositions, error)) return false;

    // Counted in 64 bits so that the sum cannot wrap before the check. Each offset is taken before
    // its member is added: with 17-byte headers, members of 100 and 50 bytes start at 0 and 117,
    // and the file ends at 184.
    uint64_t end = 0;
    for (const ArchiveMember& member : members) {
        layout->offsets.push_back(static_cast<uint32_t>(end));
        end += kMemberHeader + member.data.size();
        if (end > 0xFFFFFFFFull) {
            *error = "the data file would be larger than 4 GB";
            return false;
        }
    }

    std::vector<uint8_t>& index = layout->index;
    // The order of fields has to match ReadIndex: key positions, number of data files, then for
    // each file its name, member count and eight bytes per member.
    index.assign(layout->keyPositions, layout->keyPositions + kKeyPositions);
    bytes::AppendLe16(index, 1);
    AppendName(index, archive_format::kFirstDataName);
    bytes::AppendLe16(index, static_cast<uint16_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        bytes::AppendLe32(index, NameKeyWith(layout->names[i].c_str(), layout->keyPositions));
        bytes::AppendLe32(index, layout->offsets[i]);
    }
    return true;
}

// The cast loses nothing, since LayOut has already refused members that take the data file past 32
// bits.
std::vector<uint8_t> MemberHeader(const std::string& name, size_t size) {
    std::vector<uint8_t> header;
    AppendName(header, name);
    bytes::AppendLe32(header, static_cast<uint32_t>(size));
    return header;
}

}  // namespace

bool NormalizeMemberName(const std::string& name, std::string* upper, std::string* error) {
    const std::string upperName = bytes::AsciiUpper(name);
    // The name is split at the first dot. README passes without an extension, "README." fails
    // because a dot needs something after it, and A.B.C fails because its extension B.C contains a
    // dot.
    const size_t dot = upperName.find('.');
    const std::string base = upperName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : upperName.substr(dot + 1);
    bool ok = !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
              (dot == std::string::npos || !ext.empty());
    for (char c : base + ext) ok = ok && AllowedNameChar(c);
    if (!ok) {
        *error = "'" + name + "' is not an 8.3 file name";
        return false;
    }
    *upper = upperName;
    return true;
}

bool ChooseKeyPositions(const std::vector<std::string>& upperNames, uint8_t positions[4],
                        std::string* error) {
    // Equal names have equal keys under every choice of positions, so duplicates are found first;
    // otherwise the search below would run through all sets and blame the keys.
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
    // The default positions are preferred. If they fail, clash keeps the reason, and the final
    // message quotes it even though other sets were tried since.
    if (KeysUnique(upperNames, archive_format::kDefaultKeyPositions, &clash)) {
        std::memcpy(positions, archive_format::kDefaultKeyPositions, kKeyPositions);
        return true;
    }
    // Every set of four positions in counting order: the first position changes slowest.
    constexpr int kChoices = archive_format::kMaxKeyPosition + 1;
    constexpr int kSets = kChoices * kChoices * kChoices * kChoices;
    uint8_t candidate[kKeyPositions];
    for (int set = 0; set < kSets; ++set) {
        int rest = set;
        for (int slot = kKeyPositions - 1; slot >= 0; --slot) {
            // Reads set as a four-digit number in base kChoices, last slot lowest: kChoices + 1
            // gives the positions 0, 0, 1, 1.
            candidate[slot] = static_cast<uint8_t>(rest % kChoices);
            rest /= kChoices;
        }
        if (KeysUnique(upperNames, candidate, nullptr)) {
            std::memcpy(positions, candidate, kKeyPositions);
            return true;
        }
    }
    *error = "no choice of key positions keeps the member names apart (" + clash + ")";
    return false;
}

bool BuildArchive(const std::vector<ArchiveMember>& members, BuiltArchive* out,
                  std::string* error) {
    ArchiveLayout layout;
    // Fails before out is touched, so what the caller had in it survives a refused member list.
    if (!LayOut(members, &layout, error)) return false;
    std::memcpy(out->keyPositions, layout.keyPositions, kKeyPositions);
    out->dataFile.clear();
    for (size_t i = 0; i < members.size(); ++i) {
        // Headers and data go out in the order in which LayOut counted them, which puts member i
        // at layout.offsets[i].
        const std::vector<uint8_t> header = MemberHeader(layout.names[i], members[i].data.size());
        out->dataFile.insert(out->dataFile.end(), header.begin(), header.end());
        out->dataFile.insert(out->dataFile.end(), members[i].data.begin(), members[i].data.end());
    }
    out->index = std::move(layout.index);
    return true;
}

bool WriteArchive(const std::string& dir, const std::vector<ArchiveMember>& members,
                  std::string* error) {
    ArchiveLayout layout;
    if (!LayOut(members, &layout, error)) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        *error = tool_io::FileError(dir, ec ? ec.message() : "is not a folder");
        return false;
    }
    const std::filesystem::path dataPath =
        std::filesystem::path(dir) / archive_format::kFirstDataName;
    const std::filesystem::path indexPath = std::filesystem::path(dir) / archive_format::kIndexName;
    // Until Commit the new contents live in temporary files, so an early return before that leaves
    // the old pair in place.
    tool_io::AtomicFile data(dataPath);
    tool_io::AtomicFile index(indexPath);
    if (!data.Open(error)) return false;
    for (size_t i = 0; i < members.size(); ++i) {
        const std::vector<uint8_t> header = MemberHeader(layout.names[i], members[i].data.size());
        if (!data.Write(header.data(), header.size(), error) ||
            !data.Write(members[i].data.data(), members[i].data.size(), error)) {
            return false;
        }
    }
    if (!data.Finish(error) || !index.Open(error) ||
        !index.Write(layout.index.data(), layout.index.size(), error) || !index.Finish(error)) {
        return false;
    }
    // Both files are whole and synced; now they are put in place, the data file first. Readers
    // open the index first and find the data file through it, so the index's rename is the moment
    // the new archive appears: whoever finds the new index finds the new data file beside it.
    // Should the index's rename fail, the old data file is put back, so that the old index never
    // stays paired with new data. (A reader that loaded the old index before the switch and opens
    // the data file only after it is the one case that two fixed names cannot close.)
    std::filesystem::path keep;
    if (std::filesystem::exists(std::filesystem::symlink_status(dataPath, ec))) {
        keep = dataPath.parent_path() /
               ("." + dataPath.filename().string() + ".old-" + std::to_string(::getpid()));
        // A hard link gives the old contents a second name without copying them and without a
        // moment in which the data file is missing. An empty keep means that there is nothing to
        // put back.
        if (::link(dataPath.c_str(), keep.c_str()) != 0) keep.clear();
    }
    if (!data.Commit(error)) {
        if (!keep.empty()) ::unlink(keep.c_str());
        return false;
    }
    const bool placed = index.Commit(error);
    // With the index in place the old data file is not needed any more; without it, renaming keep
    // over the new file restores the old pair.
    if (!keep.empty()) {
        if (placed) {
            ::unlink(keep.c_str());
        } else if (std::rename(keep.c_str(), dataPath.c_str()) != 0) {
            *error += "; the old data file is kept as " + keep.string();
        }
    }
    return placed;
}

namespace {

// Reads the index and the headers of its members; with only, just the entries whose key is that
// name's key (their headers alone are read).
bool ReadIndex(const std::string& dir, const std::string* only, ArchiveListing* out,
               std::string* error) {
    *out = ArchiveListing{};
    std::vector<uint8_t> index;
    const std::filesystem::path indexPath = FindFile(dir, archive_format::kIndexName);
    if (!tool_io::ReadWholeFile(indexPath, &index, error, kIndexSizeLimit)) return false;
    size_t at = 0;
    // at moves forward only over bytes that need has confirmed, so it does not pass index.size()
    // and the subtraction cannot wrap.
    auto need = [&](size_t size, const char* what) {
        if (index.size() - at >= size) return true;
        *error = tool_io::FileError(indexPath, "is truncated: it ends at byte " +
                                                   std::to_string(index.size()) + ", inside " +
                                                   what + " at byte " + std::to_string(at));
        return false;
    };
    if (!need(kKeyPositions + 2, "the key positions and the data file count")) return false;
    std::memcpy(out->keyPositions, index.data(), kKeyPositions);
    // A key means something only together with the positions of its own index, so it is worked out
    // after they are read.
    const uint32_t onlyKey = only ? NameKeyWith(only->c_str(), out->keyPositions) : 0;
    const uint16_t files = bytes::ReadLe16(index.data() + kKeyPositions);
    at = kKeyPositions + 2;
    for (uint16_t file = 1; file <= files; ++file) {
        if (!need(kNameField + 2, "a data file's name and member count")) return false;
        const std::string name = NameFromField(index.data() + at);
        const uint16_t count = bytes::ReadLe16(index.data() + at + kNameField);
        at += kNameField + 2;
        out->dataFiles.push_back(name);
        if (!need(size_t{count} * 8, "a table of members")) return false;
        if (!PlainFileName(name)) {
            *error = "the index names the data file '" + name + "', which is not a plain file name";
            return false;
        }
        // Opened whether or not any entry is wanted from it, so a missing data file fails the
        // reading even in a search for one name.
        tool_io::InputFile data;
        if (!data.Open(FindFile(dir, name), error)) return false;
        if (data.size() == 0 && count > 0) {
            *error = tool_io::FileError(data.path(), "is empty, but the index lists " +
                                                         std::to_string(count) + " members in it");
            return false;
        }
        for (uint16_t number = 0; number < count; ++number, at += 8) {
            ArchiveEntry entry;
            entry.key = bytes::ReadLe32(index.data() + at);
            entry.offset = bytes::ReadLe32(index.data() + at + 4);
            // Numbered from 1; Select takes one off to find the name in dataFiles.
            entry.dataFile = file;
            // Entries passed over are not checked, so a damaged one does not hinder the search for
            // another member.
            if (only && entry.key != onlyKey) continue;
            // The sum is made in 64 bits: an offset near 4 GB would wrap in 32 bits and look
            // small.
            if (uint64_t{entry.offset} + kMemberHeader > data.size()) {
                *error = "entry " + std::to_string(number) + " points past the end of " +
                         data.path().string() + " (byte " + std::to_string(entry.offset) + " of " +
                         std::to_string(data.size()) + ")";
                return false;
            }
            uint8_t header[kMemberHeader];
            if (!data.ReadAt(entry.offset, header, kMemberHeader, error)) return false;
            entry.name = NameFromField(header);
            entry.size = bytes::ReadLe32(header + kNameField);
            // With a 17-byte header, a 50-byte member at offset 100 needs a data file of at least
            // 167 bytes.
            if (uint64_t{entry.offset} + kMemberHeader + entry.size > data.size()) {
                *error = "member " + entry.name + " declares " + std::to_string(entry.size) +
                         " bytes, which run past the end of " + data.path().string();
                return false;
            }
            out->entries.push_back(entry);
        }
    }
    return true;
}

}  // namespace

// On failure out may hold the part that was read so far.
bool ReadArchive(const std::string& dir, ArchiveListing* out, std::string* error) {
    return ReadIndex(dir, nullptr, out, error);
}

// Tells only that something bears the index's name, a dangling link included; reading it may still
// fail.
bool HasIndex(const std::string& dir) {
    std::error_code ec;
    return std::filesystem::exists(
        std::filesystem::symlink_status(FindFile(dir, archive_format::kIndexName), ec));
}

bool FindMember(const std::string& dir, const std::string& name, ArchiveListing* listing,
                std::string* error) {
    if (!ReadIndex(dir, &name, listing, error)) return false;
    const std::string upper = bytes::AsciiUpper(name);
    // A different name can share the key, so the key only narrows the choice and the name in the
    // header decides. dataFiles stays whole, because the entries refer to it by number.
    std::erase_if(listing->entries, [&](const ArchiveEntry& entry) {
        return bytes::AsciiUpper(entry.name) != upper;
    });
    if (listing->entries.empty()) {
        *error = "the archive in " + dir + " has no member named " + upper;
        return false;
    }
    return true;
}

MemberReader::MemberReader(std::string dir, const ArchiveListing& listing)
    : dir_(std::move(dir)), listing_(listing) {}

bool MemberReader::Select(const ArchiveEntry& entry, std::string* error) {
    if (entry.dataFile < 1 || entry.dataFile > listing_.dataFiles.size()) {
        *error = "member " + entry.name + " names data file " + std::to_string(entry.dataFile) +
                 ", which the index does not have";
        return false;
    }
    if (entry.dataFile == current_ && file_.isOpen()) return true;
    // Cleared before the attempt, so that after a failed open the old number is not taken for the
    // file at hand.
    current_ = 0;
    if (!file_.Open(FindFile(dir_, listing_.dataFiles[entry.dataFile - 1]), error)) return false;
    current_ = entry.dataFile;
    return true;
}

bool MemberReader::ReadAt(const ArchiveEntry& entry, uint32_t offset, void* data, size_t size,
                          std::string* error) {
    if (!Select(entry, error)) return false;
    // offset counts from the member's first data byte. In a member of 10 bytes, 4 at offset 6 are
    // allowed and 5 are not.
    if (uint64_t{offset} + size > entry.size) {
        *error = "member " + entry.name + " has " + std::to_string(entry.size) +
                 " bytes, fewer than the " + std::to_string(uint64_t{offset} + size) + " asked for";
        return false;
    }
    return file_.ReadAt(uint64_t{entry.offset} + kMemberHeader + offset, data, size, error);
}

// Each call makes its own reader and opens the data file anew; for many members or parts, one
// MemberReader kept by the caller spares that.
bool ReadMember(const std::string& dir, const ArchiveListing& listing, const ArchiveEntry& entry,
                std::vector<uint8_t>* data, std::string* error) {
    MemberReader reader(dir, listing);
    data->resize(entry.size);
    return reader.ReadAt(entry, 0, data->data(), data->size(), error);
}

}  // namespace archive_tools
