// Writes and reads archives: the index RESOURCE.MAP and the data file RESOURCE.001.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/tool_io/tool_io.h"

namespace archive_tools {

struct ArchiveMember {
    std::string name;  // an 8.3 file name; upper-cased when the archive is built
    std::vector<uint8_t> data;
};

struct BuiltArchive {
    std::vector<uint8_t> index;     // RESOURCE.MAP
    std::vector<uint8_t> dataFile;  // RESOURCE.001
    uint8_t keyPositions[4] = {};
};

// Upper-cases name and checks that it is an 8.3 file name (1-8 characters, optionally a dot and
// 1-3 more; letters, digits and !#$%&'()-@^_`{}~). Returns false with *error set otherwise.
bool NormalizeMemberName(const std::string& name, std::string* upper, std::string* error);

// Chooses key positions: 0, 1, 5, 7 unless two keys collide (or one is 0, which an index cannot
// hold), then the first set of four positions 0-12 in counting order that keeps every key unique.
// Returns false with *error set when the names are not unique or no set keeps them apart.
bool ChooseKeyPositions(const std::vector<std::string>& upperNames, uint8_t positions[4],
                        std::string* error);

// Builds both files in memory, members in the given order. Returns false with *error set on a bad
// or duplicate name, a set of names no key positions keep apart, or a data file above 4 GB.
bool BuildArchive(const std::vector<ArchiveMember>& members, BuiltArchive* out, std::string* error);
// Builds and writes DIR/RESOURCE.MAP and DIR/RESOURCE.001. Both are written to temporary files
// beside them and put in place only when both are whole, so a failure leaves an archive that was
// there as it was.
bool WriteArchive(const std::string& dir, const std::vector<ArchiveMember>& members,
                  std::string* error);

// One entry of an index, with the member it points at.
struct ArchiveEntry {
    uint32_t key = 0;
    uint32_t offset = 0;    // of the member's 17-byte header in the data file
    std::string name;       // the stored member name
    uint32_t size = 0;      // the member's data size
    uint16_t dataFile = 1;  // 1-based number of the data file
};
struct ArchiveListing {
    uint8_t keyPositions[4] = {};
    std::vector<std::string> dataFiles;
    std::vector<ArchiveEntry> entries;
};
// Reads DIR/RESOURCE.MAP and the member headers of its data files. Returns false with *error set
// when a file is missing, not a regular file or damaged (an entry pointing outside its data file,
// a truncated table, a member header cut short).
bool ReadArchive(const std::string& dir, ArchiveListing* out, std::string* error);

// Whether DIR holds an index (in any form: a folder or a dangling link at its name count).
bool HasIndex(const std::string& dir);
// Reads the index of DIR and only the member headers of name's key, for a tool that wants one
// member: *listing holds the entries of that name. False with *error saying what stands in the
// way (the faults of ReadArchive that concern this member, or no such member).
bool FindMember(const std::string& dir, const std::string& name, ArchiveListing* listing,
                std::string* error);

// Reads members of a listing in pieces, keeping one data file open at a time, so that members far
// larger than memory can be copied or looked into.
class MemberReader {
  public:
    MemberReader(std::string dir, const ArchiveListing& listing);
    // Reads size bytes at offset of the member's data; the range must lie inside the member.
    bool ReadAt(const ArchiveEntry& entry, uint32_t offset, void* data, size_t size,
                std::string* error);

  private:
    bool Select(const ArchiveEntry& entry, std::string* error);

    std::string dir_;
    const ArchiveListing& listing_;
    tool_io::InputFile file_;
    uint16_t current_ = 0;
};

// Reads a member's data (size bytes after its header) whole.
bool ReadMember(const std::string& dir, const ArchiveListing& listing, const ArchiveEntry& entry,
                std::vector<uint8_t>* data, std::string* error);

}  // namespace archive_tools
