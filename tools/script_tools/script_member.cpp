// The member level of the text form: which chunks the member has, in which order, and their
// contents. Frame scripts: "version", "pages", "code" (TT3:), "tags" (TTI: holding TAG:) and raw
// "chunk"s. Scene scripts: "version", then the ADS: container made of "resources" (RES:),
// "program" (SCR:), "tags" (TAG:) and raw "inner" chunks, and raw "chunk"s.
#include <cstdio>
#include <memory>

#include "engine/archive/archive_format.h"
#include "engine/base/bytes.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/archive_tools/pack_encoders.h"
#include "tools/script_tools/code_text.h"
#include "tools/script_tools/script_text.h"
#include "tools/script_tools/text_lines.h"

namespace script_tools {

namespace {

// The most unpacked code a member's text shows as instructions, all code chunks together: the
// engine's own limit of one script's code. Code beyond it (packed data that would unpack to more)
// is kept as raw bytes, so the text stays in proportion to the member.
constexpr size_t kReadableCodeBytes = size_t{1} << 20;

using Entries = std::vector<std::pair<uint16_t, std::string>>;

// Code, Tags, Resources and Inner items of a scene script end up inside its ADS: container;
// Version, Pages and Chunk items stand at the top level. In a frame script every item is top
// level. Build makes this choice from the kind alone.
enum class ItemKind { Version, Pages, Code, Tags, Resources, Chunk, Inner };

// One section of the text, in the order in which its chunk is written. Only the fields that belong
// to its kind are filled, the rest keep their defaults.
struct Item {
    ItemKind kind = ItemKind::Version;
    // Kept so that Build, which no longer sees the text, can still name the line in its errors.
    int line = 0;
    std::string text;  // version text, chunk tag
    long value = 0;
    bool automatic = false;  // pages without a number
    // ParseText sets the default for the script kind before it reads the options: 1 for frame
    // scripts, 2 for scene scripts.
    int method = 1;
    // With hasSize the header gets this size even if the code has another length, so a member
    // whose stored size disagrees with its code can be given back unchanged.
    bool hasSize = false;
    uint32_t size = 0;
    // Separate from packed being empty, since packed data of no bytes differ from having no packed
    // line.
    bool hasPacked = false;
    std::vector<uint8_t> packed;
    bool container = false;
    std::vector<uint8_t> data;  // raw chunks
    Entries entries;
    // Points into Parsed::ttmCode or Parsed::adsCode, whichever fits the script kind; it stays -1
    // for items that are not code.
    int code = -1;  // index of the code assembler
};

// Writes the header by hand instead of going through BuildChunks, because the contents are plain
// bytes that need not form valid inner chunks. The tag must have four characters, which ParseText
// checks for tags from the text. "ABC:" with 10 data bytes gives 4 tag bytes, a 4-byte field
// holding 10 (plus the container bit if asked for) and the data, 18 bytes in all.
std::vector<uint8_t> RawChunk(const std::string& tag, bool container,
                              std::span<const uint8_t> data) {
    std::vector<uint8_t> out(tag.begin(), tag.end());
    bytes::AppendLe32(out, static_cast<uint32_t>(data.size()) |
                               (container ? archive_format::kChunkContainerBit : 0));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The inverse of ParseList: a 16-bit count, then for each entry its 16-bit number and its name
// with a closing zero byte. The single entry 1 "A" becomes 01 00 01 00 41 00.
std::vector<uint8_t> ListData(const Entries& entries) {
    std::vector<uint8_t> out;
    bytes::AppendLe16(out, static_cast<uint16_t>(entries.size()));
    for (const auto& [number, name] : entries) {
        bytes::AppendLe16(out, number);
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    return out;
}

// Accepts just the layout that ListData writes, so that a list shown as text assembles to the same
// bytes. For 01 00 01 00 41 00 the count is 1, the number at offset 2 is 1, the name runs from 4
// to the zero at 5, and the end at 6 equals the data size. After a failure entries may hold the
// part read so far, so it is usable only on true.
bool ParseList(std::span<const uint8_t> data, Entries& entries) {
    entries.clear();
    if (data.size() < 2) return false;
    const size_t count = bytes::ReadLe16(data, 0);
    size_t at = 2;
    for (size_t i = 0; i < count; ++i) {
        // The subtraction cannot wrap: at starts at 2 with at least 2 bytes present, and later is
        // one past a zero byte found inside the data, so it never exceeds the size.
        if (data.size() - at < 2) return false;
        const uint16_t number = bytes::ReadLe16(data, at);
        at += 2;
        size_t nul = at;
        while (nul < data.size() && data[nul]) ++nul;
        // A name without its closing zero would gain one when written back, so the list is
        // refused.
        if (nul == data.size()) return false;
        entries.emplace_back(
            number, std::string(reinterpret_cast<const char*>(data.data() + at), nul - at));
        at = nul + 1;
    }
    // Bytes after the last entry have no place in the text form; refusing them sends the chunk to
    // the raw form, which keeps them.
    return at == data.size();
}

// Method byte, unpacked size and packed data of a code chunk.
std::vector<uint8_t> PackedChunkData(const Item& item, const std::vector<uint8_t>& code) {
    std::vector<uint8_t> payload;
    // Packed lines count only while they still unpack to the assembled code. Once someone edits
    // the instructions, the old packed bytes no longer match and the code is packed afresh, so
    // stale packed lines do no harm to the result.
    bool keep = false;
    if (item.hasPacked) {
        // Decoding stops one byte past the code: packed data that give more are not the code's.
        std::vector<uint8_t> decoded;
        keep = archive_tools::DecodeMethod(item.method, item.packed, &decoded, code.size()) &&
               decoded == code;
    }
    if (keep) {
        payload = item.packed;
    } else {
        archive_tools::EncodeMethod(item.method, code, &payload);
    }
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(item.method));
    bytes::AppendLe32(out, item.hasSize ? item.size : static_cast<uint32_t>(code.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// What ParseText hands to Build. Since a text has one kind, only one of the two assembler lists is
// ever filled. Items refer to the assemblers by index.
struct Parsed {
    ScriptKind kind = ScriptKind::Unknown;
    std::vector<Item> items;
    std::vector<std::unique_ptr<TtmCodeAssembler>> ttmCode;
    std::vector<std::unique_ptr<AdsProgramAssembler>> adsCode;
};

// Reads the tokens from index "from" on, which lets callers skip the leading word. It appends, so
// several lines of one section add up to one run of bytes. Bytes before a bad token stay in out,
// but the whole parse fails then.
bool ParseHexTokens(const TextLine& line, size_t from, std::vector<uint8_t>& out,
                    std::string& error) {
    for (size_t i = from; i < line.tokens.size(); ++i) {
        uint8_t b = 0;
        if (!ParseHexByte(line.tokens[i], b)) {
            error = LineError(line.number,
                              "expected two-digit hexadecimal bytes, found " + line.tokens[i].text);
            return false;
        }
        out.push_back(b);
    }
    return true;
}

// "code|program [method N] [size N]"
bool ParseCodeOptions(const TextLine& line, Item& item, std::string& error) {
    const auto& t = line.tokens;
    // Options come as word and value pairs after the section word, hence the step of 2. In "code
    // method 2 size 300" the pairs start at tokens 1 and 3. They may come in either order, and a
    // repeated option overrides the earlier one.
    for (size_t i = 1; i < t.size(); i += 2) {
        long value = 0;
        if (i + 1 >= t.size()) {
            error = LineError(line.number, t[i].text + " needs a value");
            return false;
        }
        if (t[i].text == "method" && ParseNumber(t[i + 1], 0, 2, value)) {
            item.method = static_cast<int>(value);
        } else if (t[i].text == "size" && ParseNumber(t[i + 1], 0, 0xFFFFFFFFL, value)) {
            item.hasSize = true;
            item.size = static_cast<uint32_t>(value);
        } else {
            // Reached both by an unknown word and by a known one whose value is not a number in
            // range.
            error = LineError(line.number, "expected method 0-2 or size N, found " + t[i].text);
            return false;
        }
    }
    return true;
}

// Turns the text into items in a single pass over the lines. A line either opens a section, which
// adds an item, or belongs to the section opened last. Code lines go straight to that section's
// assembler. On failure out is left partly filled, so callers drop it.
bool ParseText(std::string_view text, Parsed& out, std::string& error) {
    std::vector<TextLine> lines;
    if (!SplitLines(text, lines, error)) return false;
    if (lines.empty()) {
        error = "line 1: the text is empty; it starts with ttm or ads";
        return false;
    }
    const TextLine& head = lines[0];
    if (head.tokens.size() == 1 && head.tokens[0].text == "ttm" && !head.tokens[0].quoted) {
        out.kind = ScriptKind::Ttm;
    } else if (head.tokens.size() == 1 && head.tokens[0].text == "ads" && !head.tokens[0].quoted) {
        out.kind = ScriptKind::Ads;
    } else {
        error = LineError(head.number, "a script text starts with a line ttm or ads");
        return false;
    }
    const bool ttm = out.kind == ScriptKind::Ttm;

    // Points at the last element of out.items. Adding an item may move the others, so the pointer
    // is set anew in start and must not be kept across a call to it. It is null where no contents
    // may follow.
    Item* section = nullptr;  // the item whose contents follow
    for (size_t n = 1; n < lines.size(); ++n) {
        const TextLine& line = lines[n];
        const auto& t = line.tokens;
        // A quoted first token gives an empty word, so a quoted "version" is never taken for a
        // keyword.
        const std::string& word = t[0].quoted ? std::string() : t[0].text;

        auto start = [&](ItemKind kind) -> Item& {
            Item item;
            item.kind = kind;
            item.line = line.number;
            out.items.push_back(std::move(item));
            section = &out.items.back();
            return *section;
        };

        if (word == "version") {
            if (t.size() != 2 || !t[1].quoted) {
                error = LineError(line.number, "expected: version \"TEXT\"");
                return false;
            }
            start(ItemKind::Version).text = t[1].text;
            // The version is complete on its own line; a following line that opens no section is
            // then reported as outside a section.
            section = nullptr;
            continue;
        }
        if (word == "pages" && ttm) {
            Item& item = start(ItemKind::Pages);
            // Only the section is closed here. The item reference stays valid for the rest of this
            // branch, because no item is added before the next line.
            section = nullptr;
            if (t.size() == 1) {
                item.automatic = true;
            } else if (t.size() != 2 || !ParseNumber(t[1], 0, 65535, item.value)) {
                error = LineError(line.number, "expected: pages [N]");
                return false;
            }
            continue;
        }
        if ((word == "code" && ttm) || (word == "program" && !ttm)) {
            Item& item = start(ItemKind::Code);
            // These defaults must agree with the ones DisassembleReadable passes to CodeItem,
            // which leaves "method" out of the text when the chunk uses the default. If they
            // differed, such text would assemble with another packing method.
            item.method = ttm ? 1 : 2;
            if (!ParseCodeOptions(line, item, error)) return false;
            if (ttm) {
                // The index is taken before the push, so it is the position of the assembler added
                // next. Each code section has an assembler of its own.
                item.code = static_cast<int>(out.ttmCode.size());
                out.ttmCode.push_back(std::make_unique<TtmCodeAssembler>());
            } else {
                item.code = static_cast<int>(out.adsCode.size());
                out.adsCode.push_back(std::make_unique<AdsProgramAssembler>());
            }
            continue;
        }
        if (word == "tags" || (word == "resources" && !ttm)) {
            if (t.size() != 1) {
                error = LineError(line.number, word + " stands alone on its line");
                return false;
            }
            start(word == "tags" ? ItemKind::Tags : ItemKind::Resources);
            continue;
        }
        if (word == "chunk" || (word == "inner" && !ttm)) {
            // The token count is tested first, so t[1] is only read when it exists. Four
            // characters are required because RawChunk copies the tag into the header as it
            // stands.
            if (t.size() < 2 || !t[1].quoted || t[1].text.size() != 4 ||
                (t.size() == 3 && t[2].text != "container") || t.size() > 3) {
                error = LineError(line.number, "expected: " + word + " \"TAG:\" [container]");
                return false;
            }
            Item& item = start(word == "chunk" ? ItemKind::Chunk : ItemKind::Inner);
            item.text = t[1].text;
            item.container = t.size() == 3;
            continue;
        }

        // From here on the line opens no section, so it has to be contents of the one that is
        // open.
        if (!section) {
            error = LineError(line.number, "unexpected " + (word.empty() ? t[0].text : word) +
                                               " outside a section");
            return false;
        }
        switch (section->kind) {
            case ItemKind::Code: {
                if (word == "packed") {
                    // Whether the code has started is judged by the bytes assembled so far.
                    const bool started = ttm ? !out.ttmCode[section->code]->Code().empty()
                                             : !out.adsCode[section->code]->Program().empty();
                    if (started) {
                        error = LineError(line.number, "packed lines come before the first " +
                                                           std::string(ttm ? "page" : "scene"));
                        return false;
                    }
                    section->hasPacked = true;
                    if (!ParseHexTokens(line, 1, section->packed, error)) return false;
                    break;
                }
                // Lines other than "packed" are passed on without a look at their first word; the
                // assembler decides what is valid and fills in the error.
                const bool ok = ttm ? out.ttmCode[section->code]->Line(line, error)
                                    : out.adsCode[section->code]->Line(line, error);
                if (!ok) return false;
                break;
            }
            case ItemKind::Tags:
            case ItemKind::Resources: {
                const char* expected = section->kind == ItemKind::Tags ? "tag" : "res";
                long number = 0;
                // Numbers may be written signed or unsigned, as both share the same 16 bits: -1 is
                // stored as 65535. The disassembler writes the unsigned form.
                if (word != expected || t.size() != 3 ||
                    !ParseNumber(t[1], -32768, 65535, number) || !t[2].quoted) {
                    error = LineError(line.number,
                                      std::string("expected: ") + expected + " N \"NAME\"");
                    return false;
                }
                section->entries.emplace_back(static_cast<uint16_t>(number), t[2].text);
                break;
            }
            case ItemKind::Chunk:
            case ItemKind::Inner:
                if (word != "bytes") {
                    error = LineError(line.number, "a raw chunk holds bytes lines only");
                    return false;
                }
                if (!ParseHexTokens(line, 1, section->data, error)) return false;
                break;
            default:
                error = LineError(line.number, "unexpected " + t[0].text);
                return false;
        }
    }
    // Whether the last page or scene of a section is complete shows only once its lines are over,
    // so each assembler is finished here after the whole text has been read.
    for (auto& code : out.ttmCode) {
        if (!code->Finish(error)) return false;
    }
    for (auto& code : out.adsCode) {
        if (!code->Finish(error)) return false;
    }
    return true;
}

// Writes the items in text order. Frame-script items go straight to the member; the parts of a
// scene script's ADS: container are gathered first and written as one chunk when the run of them
// ends. On failure member may hold the chunks written so far.
bool Build(const Parsed& parsed, std::vector<uint8_t>& member, std::string& error) {
    member.clear();
    const bool ttm = parsed.kind == ScriptKind::Ttm;
    // Found in a pass of its own because a "pages" line may stand before the code it counts. -1
    // means there is no code, while 0 is a real count of code without page ends.
    int firstPageEnds = -1;
    for (const Item& item : parsed.items) {
        if (item.kind == ItemKind::Code && ttm && firstPageEnds < 0) {
            firstPageEnds = parsed.ttmCode[item.code]->PageEnds();
        }
    }
    auto append = [&](const std::vector<uint8_t>& chunk) {
        member.insert(member.end(), chunk.begin(), chunk.end());
    };
    auto node = [&](const archive_tools::ChunkNode& chunk) {
        return archive_tools::BuildChunks({chunk});
    };

    // Contents of the ADS: container, held back because its header carries their total size and
    // has to come first.
    std::vector<uint8_t> adsContainer;
    bool adsOpen = false, adsDone = false;
    // Does nothing unless a container is open, so it can be called before every outside item and
    // once more at the end. adsDone then bars a second container.
    auto closeAds = [&]() {
        if (!adsOpen) return;
        append(RawChunk("ADS:", true, adsContainer));
        adsOpen = false;
        adsDone = true;
    };
    for (const Item& item : parsed.items) {
        const bool inAds =
            !ttm && (item.kind == ItemKind::Code || item.kind == ItemKind::Tags ||
                     item.kind == ItemKind::Resources || item.kind == ItemKind::Inner);
        // Opens the container at the first inner part. Since only one is written, "resources",
        // then "chunk", then "program" fails at "program": the chunk has already closed the
        // container.
        if (inAds && !adsOpen) {
            if (adsDone) {
                error =
                    LineError(item.line, "the parts of the ADS: container must follow one another");
                return false;
            }
            adsOpen = true;
        }
        // Must come before the item's own bytes are added, or the container would land after a
        // chunk that follows it in the text.
        if (!inAds) closeAds();
        std::vector<uint8_t>& out = inAds ? adsContainer : member;
        auto put = [&](const std::vector<uint8_t>& chunk) {
            out.insert(out.end(), chunk.begin(), chunk.end());
        };
        switch (item.kind) {
            case ItemKind::Version: {
                std::vector<uint8_t> data(item.text.begin(), item.text.end());
                // The quoted text has no closing zero; IsVersionText demands it on the way back.
                data.push_back(0);
                put(node(archive_tools::Leaf("VER:", data)));
                break;
            }
            case ItemKind::Pages: {
                long count = item.value;
                if (item.automatic) {
                    if (firstPageEnds < 0) {
                        error = LineError(item.line, "pages needs a number when there is no code");
                        return false;
                    }
                    // A bare "pages" takes the count of the first code section: with 3 page ends
                    // there, PAG: holds 03 00.
                    count = firstPageEnds;
                }
                std::vector<uint8_t> data;
                bytes::AppendLe16(data, static_cast<uint16_t>(count));
                put(node(archive_tools::Leaf("PAG:", data)));
                break;
            }
            case ItemKind::Code: {
                const std::vector<uint8_t>& code =
                    ttm ? parsed.ttmCode[item.code]->Code() : parsed.adsCode[item.code]->Program();
                put(node(archive_tools::Leaf(ttm ? "TT3:" : "SCR:", PackedChunkData(item, code))));
                break;
            }
            case ItemKind::Tags:
                // Frame scripts keep the tag list one level down, inside a TTI: container. In
                // scene scripts it sits directly among the parts of ADS:.
                if (ttm) {
                    put(node(archive_tools::Container(
                        "TTI:", {archive_tools::Leaf("TAG:", ListData(item.entries))})));
                } else {
                    put(node(archive_tools::Leaf("TAG:", ListData(item.entries))));
                }
                break;
            case ItemKind::Resources:
                put(node(archive_tools::Leaf("RES:", ListData(item.entries))));
                break;
            case ItemKind::Chunk:
            case ItemKind::Inner:
                // Both kinds are written alike; where the bytes go was settled by the choice of
                // out above.
                put(RawChunk(item.text, item.container, item.data));
                break;
        }
    }
    // When the last item is a part of the container, no outside item has closed it yet. Without
    // this call the whole container would be lost.
    closeAds();
    return true;
}

// ---- disassembly ------------------------------------------------------------------------------

bool IsVersionText(std::span<const uint8_t> data) {
    // True only if the single zero byte is the last one, since that is what Build produces: 31 00
    // is the version "1", while 31 00 00 is refused and stays a raw chunk. A lone 00 passes as an
    // empty version.
    if (data.empty() || data.back() != 0) return false;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == 0) return false;
    }
    return true;
}

std::string Hex(std::span<const uint8_t> data) {
    std::string out;
    AppendHexLines(out, "    ", "bytes", data);
    return out;
}

std::string RawItem(const char* word, const archive_tools::ChunkInfo& c,
                    std::span<const uint8_t> member) {
    // A path joins the tags of all enclosing containers, so the last four characters are the
    // chunk's own tag: "ADS:RES:" gives "RES:".
    std::string tag = c.path.substr(c.path.size() - 4);
    return std::string(word) + " " + QuoteText(tag) + (c.container ? " container" : "") + "\n" +
           Hex(member.subspan(c.dataOffset, c.size));
}

// The text of a code chunk: its options, packed lines when our packing differs, and the code.
// False when the chunk is not in that form or its code is more than *budget bytes; otherwise the
// code's size is taken from *budget.
bool CodeItem(const char* word, int defaultMethod, bool ttm, std::span<const uint8_t> data,
              std::string& out, int* pageEnds, size_t* budget) {
    // The header length is checked before anything is read from it. Methods above 2 have no form
    // in the text, as ParseCodeOptions takes only 0 to 2.
    if (data.size() < archive_format::kPackHeader || data[0] > 2) return false;
    const int method = data[0];
    // The stored size plays no part in unpacking; it is only compared with the real length later
    // and written out if it differs.
    const uint32_t size = bytes::ReadLe32(data, 1);
    std::span<const uint8_t> payload = data.subspan(archive_format::kPackHeader);
    std::vector<uint8_t> code;
    // Both tests are needed, because decoding may succeed with slightly more than the limit asked
    // for. Nothing has been added to out or taken from the budget yet, so the caller can fall back
    // to raw bytes.
    if (!archive_tools::DecodeMethod(method, payload, &code, *budget) || code.size() > *budget) {
        return false;
    }
    *budget -= code.size();
    // Packs the code the way PackedChunkData would. If that gives the original payload, the packed
    // bytes are left out and the assembler recreates them; otherwise they are listed, as another
    // packing of the same code would change the member.
    std::vector<uint8_t> canonical;
    archive_tools::EncodeMethod(method, code, &canonical);
    const bool samePacking = canonical.size() == payload.size() &&
                             std::equal(canonical.begin(), canonical.end(), payload.begin());
    out += word;
    if (method != defaultMethod) out += " method " + std::to_string(method);
    // A header saying 500 over 480 bytes of code gives " size 500".
    if (size != code.size()) out += " size " + std::to_string(size);
    out += "\n";
    if (!samePacking) AppendHexLines(out, "    ", "packed", payload);
    if (ttm) {
        const int ends = DisassembleTtmCode(code, out);
        if (pageEnds) *pageEnds = ends;
    } else {
        DisassembleAdsProgram(code, out);
    }
    return true;
}

// Writes what the "tags" and "resources" branches of ParseText read back, one entry per line in
// list order; duplicates are kept.
std::string ListItem(const char* section, const char* entry, const Entries& entries) {
    std::string out = std::string(section) + "\n";
    for (const auto& [number, name] : entries) {
        out += std::string("    ") + entry + " " + std::to_string(number) + " " + QuoteText(name) +
               "\n";
    }
    return out;
}

// The chunks of a member by their containers. ParseChunks lists them depth first, each container
// before what it holds, so one walk with a stack of open containers finds every chunk's parent.
class ChunkTree {
  public:
    // For ADS:, ADS:RES:, ADS:SCR: and then VER:, the first goes to the top list and onto the
    // stack, the next two become its children, and VER: lies outside it, so ADS: is popped and
    // VER: goes to the top list. The tree stores pointers into chunks, which must outlive it and
    // stay unchanged.
    explicit ChunkTree(const std::vector<archive_tools::ChunkInfo>& chunks)
        : chunks_(chunks), children_(chunks.size()) {
        std::vector<size_t> open;
        for (size_t i = 0; i < chunks.size(); ++i) {
            const archive_tools::ChunkInfo& chunk = chunks[i];
            while (!open.empty() && !Inside(chunk, chunks[open.back()])) open.pop_back();
            (open.empty() ? top_ : children_[open.back()]).push_back(&chunk);
            // Empty containers are pushed as well; the next chunk is not inside them and pops them
            // again.
            if (chunk.container) open.push_back(i);
        }
    }
    const std::vector<const archive_tools::ChunkInfo*>& Top() const { return top_; }
    // The index is the parent's distance from the start of the list, so parent has to be a pointer
    // obtained from this tree, not the address of a copy. A chunk that is no container has an
    // empty list.
    const std::vector<const archive_tools::ChunkInfo*>& Children(
        const archive_tools::ChunkInfo* parent) const {
        return children_[parent - chunks_.data()];
    }

  private:
    static bool Inside(const archive_tools::ChunkInfo& chunk,
                       const archive_tools::ChunkInfo& container) {
        // The path alone is not enough: two TTI: containers side by side give their TAG: chunks
        // the same path. The header's offset tells which of them holds the chunk.
        return chunk.path.size() > container.path.size() &&
               chunk.path.compare(0, container.path.size(), container.path) == 0 &&
               chunk.headerOffset >= container.dataOffset &&
               chunk.headerOffset < container.dataOffset + container.size;
    }

    const std::vector<archive_tools::ChunkInfo>& chunks_;
    std::vector<const archive_tools::ChunkInfo*> top_;
    std::vector<std::vector<const archive_tools::ChunkInfo*>> children_;
};

// Writes each top-level chunk in its readable form where that form can express it and as a raw
// "chunk" otherwise. The conditions mirror what Build writes, so a chunk with any other layout
// falls through to the raw line at the end of the loop.
std::string DisassembleReadable(std::span<const uint8_t> member, ScriptKind kind,
                                const ChunkTree& tree) {
    const bool ttm = kind == ScriptKind::Ttm;
    std::string out = ttm ? "ttm\n" : "ads\n";
    const auto& top = tree.Top();
    // Shared by all code chunks in order, so a later chunk may turn raw because earlier ones have
    // used up the allowance.
    size_t budget = kReadableCodeBytes;

    // The page count is written without its number when it equals the page ends of the first
    // code chunk, as the assembler would count them.
    int firstPageEnds = -1;
    for (const auto* c : top) {
        // Goes on to the next TT3: chunk when one cannot be shown as code, since such a chunk
        // becomes a raw "chunk" and the assembler does not count its pages.
        if (ttm && c->path == "TT3:" && !c->container && firstPageEnds < 0) {
            std::string scratch;
            int ends = -1;
            // A copy, so that this trial run takes nothing from the budget of the real pass below.
            size_t scratchBudget = budget;
            if (CodeItem("code", 1, true, member.subspan(c->dataOffset, c->size), scratch, &ends,
                         &scratchBudget)) {
                firstPageEnds = ends;
            }
        }
    }
    // Only one ADS: container can be expanded, because Build refuses a second one; further ones
    // are written raw.
    bool adsSeen = false;
    for (const auto* c : top) {
        std::span<const uint8_t> data = member.subspan(c->dataOffset, c->size);
        if (c->path == "VER:" && !c->container && IsVersionText(data)) {
            out += "version " +
                   QuoteText(std::string_view(reinterpret_cast<const char*>(data.data()),
                                              data.size() - 1)) +
                   "\n";
            continue;
        }
        if (ttm) {
            if (c->path == "PAG:" && !c->container && data.size() == 2) {
                const int count = bytes::ReadLe16(data, 0);
                out += count == firstPageEnds ? "pages\n" : "pages " + std::to_string(count) + "\n";
                continue;
            }
            if (c->path == "TT3:" && !c->container) {
                std::string text;
                if (CodeItem("code", 1, true, data, text, nullptr, &budget)) {
                    out += text;
                    continue;
                }
            }
            if (c->path == "TTI:" && c->container) {
                const auto& inside = tree.Children(c);
                Entries entries;
                // The tag list must be the only child and fill the container from its first byte
                // to its last. Build writes nothing else into TTI:, so any further bytes would be
                // lost in the readable form.
                if (inside.size() == 1 && inside[0]->path == "TTI:TAG:" && !inside[0]->container &&
                    inside[0]->headerOffset == c->dataOffset &&
                    inside[0]->dataOffset + inside[0]->size == c->dataOffset + c->size &&
                    ParseList(member.subspan(inside[0]->dataOffset, inside[0]->size), entries)) {
                    out += ListItem("tags", "tag", entries);
                    continue;
                }
            }
        } else if (c->path == "ADS:" && c->container && !adsSeen) {
            const auto& inside = tree.Children(c);
            // An empty container has no part whose line could open it in Build, so it is written
            // as a raw container chunk.
            if (!inside.empty()) {
                adsSeen = true;
                for (const auto* k : inside) {
                    std::span<const uint8_t> d = member.subspan(k->dataOffset, k->size);
                    Entries entries;
                    std::string text;
                    if (k->path == "ADS:RES:" && !k->container && ParseList(d, entries)) {
                        out += ListItem("resources", "res", entries);
                    } else if (k->path == "ADS:TAG:" && !k->container && ParseList(d, entries)) {
                        out += ListItem("tags", "tag", entries);
                    } else if (k->path == "ADS:SCR:" && !k->container &&
                               CodeItem("program", 2, false, d, text, nullptr, &budget)) {
                        out += text;
                    } else {
                        // A part that does not fit its readable form becomes raw on its own; its
                        // neighbours stay readable and the container stays in one run.
                        out += RawItem("inner", *k, member);
                    }
                }
                continue;
            }
        }
        out += RawItem("chunk", *c, member);
    }
    return out;
}

// The fallback form. Top-level chunks are enough, because a container's data already include the
// headers and contents of all chunks inside it.
std::string DisassembleRaw(std::span<const uint8_t> member, ScriptKind kind,
                           const ChunkTree& tree) {
    std::string out = kind == ScriptKind::Ttm ? "ttm\n" : "ads\n";
    for (const auto* c : tree.Top()) out += RawItem("chunk", *c, member);
    return out;
}

// Comparing the full path limits the search to top-level chunks, as a nested one has a longer
// path. If both marks are present, the member counts as a frame script.
ScriptKind KindOf(const std::vector<archive_tools::ChunkInfo>& chunks) {
    bool ttm = false, ads = false;
    for (const auto& c : chunks) {
        if (c.path == "TT3:" && !c.container) ttm = true;
        if (c.path == "ADS:" && c.container) ads = true;
    }
    return ttm ? ScriptKind::Ttm : ads ? ScriptKind::Ads : ScriptKind::Unknown;
}

}  // namespace

// If the text does not parse, member keeps its old contents; once Build starts it is cleared, and
// a failure there leaves it incomplete.
bool Assemble(std::string_view text, std::vector<uint8_t>& member, std::string& error) {
    Parsed parsed;
    if (!ParseText(text, parsed, error)) return false;
    return Build(parsed, member, error);
}

// Gives the unpacked code of the first code section without building a member, so errors that only
// Build finds, such as a split ADS: container, are not reported. kind is already set when the call
// fails for lack of code.
bool AssembleCode(std::string_view text, ScriptKind& kind, std::vector<uint8_t>& code,
                  std::string& error) {
    Parsed parsed;
    if (!ParseText(text, parsed, error)) return false;
    kind = parsed.kind;
    if (!parsed.ttmCode.empty()) {
        code = parsed.ttmCode[0]->Code();
    } else if (!parsed.adsCode.empty()) {
        code = parsed.adsCode[0]->Program();
    } else {
        error = "the text has no code";
        return false;
    }
    return true;
}

// A member that does not parse as chunks is Unknown too; the reason is dropped, and Disassemble is
// the call that reports it.
ScriptKind MemberKind(std::span<const uint8_t> member) {
    std::vector<archive_tools::ChunkInfo> chunks;
    std::string error;
    if (!archive_tools::ParseChunks(member, &chunks, &error)) return ScriptKind::Unknown;
    return KindOf(chunks);
}

bool Disassemble(std::span<const uint8_t> member, std::string& text, std::string& error) {
    std::vector<archive_tools::ChunkInfo> chunks;
    std::string parseError;
    if (!archive_tools::ParseChunks(member, &chunks, &parseError)) {
        error = "not a chunk tree: " + parseError;
        return false;
    }
    const ScriptKind kind = KindOf(chunks);
    if (kind == ScriptKind::Unknown) {
        error = "neither a frame script (no TT3: chunk) nor a scene script (no ADS: container)";
        return false;
    }
    // The readable form, checked by assembling it again; what it cannot give back byte for byte
    // is written as raw chunks instead.
    const ChunkTree tree(chunks);
    // The first round tries the readable text and the second the raw one. Each is assembled and
    // compared with the member, so true means that the text gives back exactly the same bytes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        text = attempt == 0 ? DisassembleReadable(member, kind, tree)
                            : DisassembleRaw(member, kind, tree);
        std::vector<uint8_t> again;
        std::string ignored;
        // The sizes are compared first, since std::equal takes its length from again alone and
        // would read past a shorter member.
        if (Assemble(text, again, ignored) && again.size() == member.size() &&
            std::equal(again.begin(), again.end(), member.begin())) {
            return true;
        }
    }
    // At this point text still holds the raw attempt, so callers must go by the return value.
    error = "the member cannot be written as text";
    return false;
}

}  // namespace script_tools
