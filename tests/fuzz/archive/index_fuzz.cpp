// The index reader and member streams on arbitrary index and data files.
// Input: 2 bytes (index length, little-endian), the index, then the data file.
#include <cstring>
#include <string>
#include <vector>

#include "engine/archive/archive_format.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder folder("archive-index");
    if (size < 2) return 0;
    const size_t indexSize = std::min<size_t>(size - 2, bytes::ReadLe16(data));
    const uint8_t* index = data + 2;
    const uint8_t* rest = index + indexSize;
    const size_t restSize = size - 2 - indexSize;
    FuzzFolder::Write("RESOURCE.MAP", index, indexSize);
    FuzzFolder::Write("RESOURCE.001", rest, restSize);
    ResetArchiveState();
    ArchiveLoadIndex();

    // Names to try: fixed ones and the member names the data file seems to hold.
    std::vector<std::string> names = {"BACKGRND.BMP", "INTRO.SCR", "FILES.VIN", "C:\\X\\INTRO.SCR"};
    constexpr size_t kField = archive_format::kNameField;
    for (size_t at = 0; at + kField <= restSize && names.size() < 12; at += 1 + rest[at] % 64) {
        names.emplace_back(reinterpret_cast<const char*>(rest + at),
                           strnlen(reinterpret_cast<const char*>(rest + at), kField - 1));
    }
    std::vector<ResStream> open;
    uint8_t buffer[512];
    for (const std::string& name : names) {
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos) continue;
        ResStream s = ResOpen(name.c_str(), "rb");
        if (!s) continue;
        open.push_back(s);
        // Read it in a few ways; every read stays inside buffer.
        ResRead(buffer, 3, 7, s);
        ResGetc(s);
        ResSeek(s, 5, 1);
        ResRead(buffer, 1, sizeof buffer, s);
        ResSeek(s, -3, 2);
        while (ResRead(buffer, 64, 8, s) > 0) {
        }
        ResEof(s);
        ResTell(s);
        ResRewind(s);
        ResGetc(s);
        ResWrite(buffer, 1, 1, s);
        ResPutc('x', s);
    }
    for (ResStream s : open) ResClose(s);
    ResetArchiveState();
    return 0;
}
