#include "tools/archive_tools/packed_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/archive/archive_format.h"
#include "engine/archive/packed_reader.h"
#include "engine/archive/resource_stream.h"
#include "tools/archive_tools/lzw_stream.h"

namespace archive_tools {

namespace {

using archive_format::kPackHeader;

// The reader's stream offsets are signed 32-bit numbers.
constexpr uint32_t kDescriptorLimit = 0x7FFFFFFFu;
// What a descriptor input keeps of the bytes it gave out, and how much it reads at a time. The
// reader steps back by at most one input window (4 KB) plus what stdio had buffered (8 KB).
constexpr size_t kKept = 64 * 1024;
constexpr size_t kBlock = 256 * 1024;
// Below the 32,768 bytes that every caller of PackRead stays under.
constexpr uint16_t kPiece = 32767;

// A stdio stream for the engine's reader, which reads from a stream that stands at a chunk header
// and, after each read, steps back to just after the bytes it used. It yields a header for the
// method (unpacked size 0, which the reader does not need) and then the packed bytes. From a
// descriptor (a pipe cannot step back) it keeps the last bytes it gave out, so that it can give
// them again.
class PackedInput {
  public:
    PackedInput(int method, std::span<const uint8_t> memory) : memory_(memory) {
        SetHeader(method);
    }
    PackedInput(int method, int descriptor) : descriptor_(descriptor) { SetHeader(method); }
    ~PackedInput() {
        if (file_) std::fclose(file_);
    }
    PackedInput(const PackedInput&) = delete;
    PackedInput& operator=(const PackedInput&) = delete;

    std::FILE* Open(std::string* error) {
        const cookie_io_functions_t calls = {&PackedInput::CookieRead, nullptr,
                                             &PackedInput::CookieSeek, nullptr};
        file_ = ::fopencookie(this, "rb", calls);
        if (!file_) *error = std::string("cannot set up the packed input: ") + std::strerror(errno);
        return file_;
    }
    // The chunk size to give the reader: the header and every packed byte there can be.
    uint32_t PackedSize() const {
        return descriptor_ >= 0 ? kDescriptorLimit
                                : static_cast<uint32_t>(kPackHeader + memory_.size());
    }
    int readError() const { return readError_; }
    // Whether a descriptor still had bytes when the reader stopped (it stops at PackedSize).
    bool bytesLeft() const { return descriptor_ >= 0 && !descriptorEnded_; }

  private:
    void SetHeader(int method) {
        header_[0] = static_cast<uint8_t>(method);  // the unpacked size stays 0
    }

    static ssize_t CookieRead(void* cookie, char* out, size_t size) {
        return static_cast<PackedInput*>(cookie)->Read(reinterpret_cast<uint8_t*>(out), size);
    }
    static int CookieSeek(void* cookie, off64_t* offset, int whence) {
        return static_cast<PackedInput*>(cookie)->Seek(offset, whence);
    }

    ssize_t Read(uint8_t* out, size_t size) {
        size_t done = 0;
        while (done < size) {
            if (position_ < kPackHeader) {
                const size_t piece = std::min<size_t>(size - done, kPackHeader - position_);
                std::memcpy(out + done, header_ + position_, piece);
                done += piece;
                position_ += piece;
                continue;
            }
            const uint64_t at = position_ - kPackHeader;
            std::span<const uint8_t> from;
            if (descriptor_ < 0) {
                if (at >= memory_.size()) break;
                from = memory_.subspan(static_cast<size_t>(at));
            } else {
                if (at >= keptStart_ + kept_.size()) {
                    if (!Fetch()) break;
                    continue;
                }
                from =
                    std::span<const uint8_t>(kept_).subspan(static_cast<size_t>(at - keptStart_));
            }
            const size_t piece = std::min(size - done, from.size());
            std::memcpy(out + done, from.data(), piece);
            done += piece;
            position_ += piece;
        }
        if (done == 0 && readError_ != 0) {
            errno = readError_;
            return -1;
        }
        return static_cast<ssize_t>(done);
    }

    // Reads the next block of the descriptor, dropping all but the last kKept bytes kept so far.
    bool Fetch() {
        if (descriptorEnded_ || readError_ != 0) return false;
        if (kept_.size() > kKept) {
            const size_t drop = kept_.size() - kKept;
            kept_.erase(kept_.begin(), kept_.begin() + static_cast<ptrdiff_t>(drop));
            keptStart_ += drop;
        }
        const size_t before = kept_.size();
        kept_.resize(before + kBlock);
        for (;;) {
            const ssize_t got = ::read(descriptor_, kept_.data() + before, kBlock);
            if (got < 0 && errno == EINTR) continue;
            kept_.resize(before + static_cast<size_t>(std::max<ssize_t>(got, 0)));
            if (got < 0) readError_ = errno;
            if (got == 0) descriptorEnded_ = true;
            return got > 0;
        }
    }

    int Seek(off64_t* offset, int whence) {
        int64_t target = *offset;
        if (whence == SEEK_CUR) {
            target += static_cast<int64_t>(position_);
        } else if (whence == SEEK_END) {
            if (descriptor_ >= 0) {
                errno = ESPIPE;
                return -1;
            }
            target += static_cast<int64_t>(kPackHeader + memory_.size());
        } else if (whence != SEEK_SET) {
            errno = EINVAL;
            return -1;
        }
        // A descriptor cannot go back before what it kept.
        if (target < 0 || (descriptor_ >= 0 && target >= static_cast<int64_t>(kPackHeader) &&
                           static_cast<uint64_t>(target) - kPackHeader < keptStart_)) {
            errno = EINVAL;
            return -1;
        }
        position_ = static_cast<uint64_t>(target);
        *offset = target;
        return 0;
    }

    uint8_t header_[kPackHeader] = {};
    std::span<const uint8_t> memory_;
    int descriptor_ = -1;
    // Descriptor input: bytes keptStart_ .. keptStart_ + kept_.size() of the packed data.
    std::vector<uint8_t> kept_;
    uint64_t keptStart_ = 0;
    bool descriptorEnded_ = false;
    int readError_ = 0;
    uint64_t position_ = 0;  // of the stream, header included
    std::FILE* file_ = nullptr;
};

// Whether a fault of the reader is damage of the data. The end of the input is not: the chunk
// size given to the reader is only an upper bound, and the unpacked size is not known.
bool IsDamage(PackFaultKind kind) {
    return kind != PackFaultKind::None && kind != PackFaultKind::SourceEnded &&
           kind != PackFaultKind::InputEnded;
}

DecodeEnd Decode(PackedInput& input, const char* inputName, const DecodeSink& sink,
                 std::string* message) {
    std::FILE* file = input.Open(message);
    if (!file) return DecodeEnd::Failed;
    const int handle = PackOpen(ResStreamFromFile(file), input.PackedSize());
    if (handle < 0) {
        *message =
            std::string("the packed reader did not open: ") + PackFaultText(PackOpenFault().kind);
        return DecodeEnd::Failed;
    }
    std::vector<uint8_t> piece(kPiece);
    DecodeEnd end = DecodeEnd::Done;
    // A read can deliver less than asked before the end (a long string), so only 0 ends it.
    for (;;) {
        const int got = PackRead(handle, piece.data(), kPiece);
        if (got <= 0) break;
        if (!sink(piece.data(), static_cast<size_t>(got), message)) {
            end = DecodeEnd::Failed;
            break;
        }
    }
    const PackFault fault = PackStreamFault(handle);
    PackClose(handle);
    if (end != DecodeEnd::Done) return end;
    if (input.readError() != 0) {
        *message =
            std::string("cannot read ") + inputName + ": " + std::strerror(input.readError());
        return DecodeEnd::Failed;
    }
    if (IsDamage(fault.kind)) {
        *message = DamageText(fault);
        return DecodeEnd::Damaged;
    }
    if (input.bytesLeft()) {
        *message = std::string(inputName) + " holds more than " +
                   std::to_string(kDescriptorLimit - kPackHeader) +
                   " bytes of packed data; only those were decoded";
        return DecodeEnd::Failed;
    }
    return DecodeEnd::Done;
}

}  // namespace

std::string DamageText(const PackFault& fault) {
    return std::string("damaged data: ") + PackFaultText(fault.kind) + ", at byte " +
           std::to_string(fault.inputOffset) + " of the packed data";
}

DecodeEnd DecodePackedFrom(int method, int descriptor, const char* inputName,
                           const DecodeSink& sink, std::string* message) {
    if (method == static_cast<int>(archive_format::PackMethod::Lzw)) {
        // Long code streams go through the tools' own decoder, which is several times faster
        // than walking every string down its chain; it gives what the engine's reader gives.
        const PackedPull pull = [&](uint8_t* out, size_t size, std::string* error) -> int64_t {
            for (;;) {
                const ssize_t got = ::read(descriptor, out, size);
                if (got >= 0) return got;
                if (errno == EINTR) continue;
                *error = std::string("cannot read ") + inputName + ": " + std::strerror(errno);
                return -1;
            }
        };
        PackFault fault;
        const DecodeEnd end = DecodeLzwStream(pull, sink, &fault, message);
        if (end == DecodeEnd::Damaged) *message = DamageText(fault);
        return end;
    }
    PackedInput input(method, descriptor);
    return Decode(input, inputName, sink, message);
}

DecodeEnd DecodePacked(int method, std::span<const uint8_t> packed, const DecodeSink& sink,
                       std::string* message) {
    if (packed.size() > kDescriptorLimit - kPackHeader) {
        *message = "more than 2 GB of packed data";
        return DecodeEnd::Failed;
    }
    PackedInput input(method, packed);
    return Decode(input, "the packed data", sink, message);
}

}  // namespace archive_tools
