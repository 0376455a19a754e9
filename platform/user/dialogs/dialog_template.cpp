// The binary dialog template: a header, then each item on a 4-byte boundary.
#include "user/dialogs/dialog_template.h"

#include "internal/bytes.h"

namespace platform::user::dialogs {
namespace {

// A template passed without its size is read up to this many bytes at most.
constexpr size_t kUnboundedTemplate = 1u << 20;

// A bounds-checked cursor over the little-endian template bytes. Failure is sticky: a read past
// the end clears ok_ and yields zero, and no method sets ok_ again, so the caller can make a run
// of reads and test ok() once before relying on them.
class TemplateReader {
  public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    uint16_t Word() {
        if (pos_ + 2 > size_) {
            ok_ = false;
            return 0;
        }
        uint16_t v = bytes::ReadLe16(data_ + pos_);
        pos_ += 2;
        return v;
    }
    // The low word comes first; the two reads are separate statements because the order matters.
    // Words 0x00C0 and 0x8000 give 0x800000C0.
    uint32_t Dword() {
        uint32_t low = Word();
        return low | (static_cast<uint32_t>(Word()) << 16);
    }
    uint8_t Byte() {
        if (pos_ + 1 > size_) {
            ok_ = false;
            return 0;
        }
        return data_[pos_++];
    }
    // The cast restores the sign, so 0xFFFF reads as -1 and coordinates may be negative.
    int Short() { return static_cast<int16_t>(Word()); }
    std::string Text() {
        std::string s;
        for (;;) {
            uint16_t c = Word();
            // The text ends at a zero word or at the end of the data; the ok_ test stops the loop
            // when no terminator exists.
            if (!ok_ || c == 0) break;
            s.push_back(c < 256 ? static_cast<char>(c) : '?');
        }
        return s;
    }
    TemplateName Name() {
        TemplateName n;
        uint16_t first = Word();
        if (!ok_ || first == 0) return n;
        if (first == 0xFFFF) {
            n.ordinal = true;
            n.id = Word();
            return n;
        }
        // The word just read was the first character, not a marker, so step back and let Text read
        // it again.
        pos_ -= 2;
        n.text = Text();
        return n;
    }
    // Alignment counts from the start of the template, not from the memory address: position 26
    // moves to 28, and 28 stays.
    void Align4() {
        while (pos_ % 4) ++pos_;
        if (pos_ > size_) ok_ = false;
    }
    void Skip(size_t n) {
        if (pos_ + n > size_) {
            ok_ = false;
            return;
        }
        pos_ += n;
    }
    const uint8_t* Here() const { return data_ + pos_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

const char* PredefinedClassName(uint16_t ordinal) {
    switch (ordinal) {
        case 0x80:
            return "Button";
        case 0x81:
            return "Edit";
        case 0x82:
            return "Static";
        case 0x83:
            return "ListBox";
        case 0x84:
            return "ScrollBar";
        case 0x85:
            return "ComboBox";
    }
    return nullptr;
}

// Clears *out first, then fills it as it reads, so after a false return it may hold a partial
// template.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
    *out = DialogTemplate{};
    if (!data) return false;
    TemplateReader in(static_cast<const uint8_t*>(data), size ? size : kUnboundedTemplate);
    uint16_t version = in.Word();
    uint16_t signature = in.Word();
    DialogTemplate& t = *out;
    // The first two words are either this marker or the two halves of a classic style, so both are
    // read before the layout is known.
    t.extended = version == 1 && signature == 0xFFFF;
    if (t.extended) {
        t.helpId = in.Dword();
        t.exStyle = in.Dword();
        t.style = in.Dword();
    } else {
        t.style = version | (static_cast<DWORD>(signature) << 16);
        t.exStyle = in.Dword();
    }
    uint16_t count = in.Word();
    t.x = in.Short();
    t.y = in.Short();
    t.cx = in.Short();
    t.cy = in.Short();
    t.menu = in.Name();
    t.className = in.Name();
    t.caption = in.Text();
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = in.Word();
        if (t.extended) {
            t.weight = in.Word();
            t.italic = in.Byte() != 0;
            t.charset = in.Byte();
        }
        t.faceName = in.Text();
    }
    // Checked before the loop so that items are read only when the whole header was present.
    if (!in.ok()) return false;
    for (uint16_t i = 0; i < count; ++i) {
        in.Align4();
        TemplateItem item;
        // The two layouts store style and exStyle in opposite orders, and only the extended one
        // has a help id.
        if (t.extended) {
            item.helpId = in.Dword();
            item.exStyle = in.Dword();
            item.style = in.Dword();
        } else {
            item.style = in.Dword();
            item.exStyle = in.Dword();
        }
        item.x = in.Short();
        item.y = in.Short();
        item.cx = in.Short();
        item.cy = in.Short();
        // The id is 32 bits wide in the extended layout and 16 in the classic one; reading the
        // wrong width would shift each later field.
        item.id = t.extended ? in.Dword() : in.Word();
        item.className = in.Name();
        item.title = in.Name();
        uint16_t extra = in.Word();
        if (!in.ok()) return false;
        // Classic templates count the size word itself in the creation data.
        if (extra) {
            const uint8_t* start = in.Here();
            in.Skip(extra);
            if (!in.ok()) return false;
            item.creationData.assign(start, start + extra);
        }
        t.items.push_back(std::move(item));
    }
    return in.ok();
}

}  // namespace platform::user::dialogs
