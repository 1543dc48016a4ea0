// The component writer and reader, and the 80-bit extended codec.
#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <typeinfo>

#include "platform/classes.h"

// ---- 80-bit extended ------------------------------------------------------------

namespace {

// Stores the low `bytes` bytes of v, least significant first, so the layout does not depend on
// host byte order.
void PutLE(unsigned char* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Assembles up to 8 little-endian bytes into a zero-extended value; v starts at zero so that a
// short memcpy on a little-endian host leaves the upper bytes clear.
uint64_t GetLE(const unsigned char* in, int bytes) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, in, static_cast<size_t>(bytes));
    } else {
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    }
    return v;
}

}  // namespace

// Builds the 80-bit layout: a 64-bit mantissa with an explicit integer bit at bit 63, then sign
// and a 15-bit exponent biased by 16383 in bytes 8 and 9. A zero keeps mant and e at zero, so only
// the sign survives and ±0 results.
void DoubleToExtended(double value, unsigned char out[10]) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const unsigned sign = static_cast<unsigned>(bits >> 63);
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint64_t mant = 0;
    unsigned e = 0;
    if (exp == 0x7FF) {
        e = 0x7FFF;
        mant = (uint64_t(1) << 63) | (frac << 11);
        if (frac != 0) mant |= uint64_t(1) << 62;    // NaN stays a quiet NaN
    } else if (exp != 0) {
        // Rebias from 1023 to 16383; for example, 1.0 has exp 1023, giving e 16383 and mant 1<<63.
        e = static_cast<unsigned>(exp - 1023 + 16383);
        mant = (uint64_t(1) << 63) | (frac << 11);
    } else if (frac != 0) {
        // A double denormal is a normal extended number.
        const int lead = 63 - std::countl_zero(frac);   // highest set bit, 0..51
        // Normalise so the top set bit lands at bit 63. Example: the smallest denormal has frac 1
        // and lead 0, giving mant 1<<63 and e 0-1074+16383 = 15309, which is 2^-1074.
        mant = frac << (63 - lead);
        e = static_cast<unsigned>(lead - 1074 + 16383);
    }
    const uint16_t top = static_cast<uint16_t>((sign << 15) | e);
    // On a little-endian host the two memcpy calls give the same bytes as PutLE.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &mant, 8);
        std::memcpy(out + 8, &top, 2);
    } else {
        PutLE(out, mant, 8);
        PutLE(out + 8, top, 2);
    }
}

// The fast path needs the integer bit set, a finite exponent, and an unbiased exponent inside the
// double normal range; everything else goes through the general path below.
double ExtendedToDouble(const unsigned char in[10]) {
    const uint64_t mant = GetLE(in, 8);
    const unsigned se = static_cast<unsigned>(GetLE(in + 8, 2));
    const bool negative = (se & 0x8000) != 0;
    const int exp = static_cast<int>(se & 0x7FFF);
    if ((mant >> 63) && exp != 0x7FFF && exp - 16383 >= -1022 && exp - 16383 <= 1023) {
        // A normal value with a normal double: the top 53 bits, rounded to nearest even; a
        // carry out of them steps the exponent (to infinity past the largest).
        uint64_t kept = mant >> 11;
        const uint64_t rest = mant & 0x7FF;
        // The 11 dropped bits are compared with half (0x400); on an exact tie, kept is rounded up
        // only when it is odd.
        if (rest > 0x400 || (rest == 0x400 && (kept & 1))) ++kept;
        // kept still holds the integer bit at bit 52, which adds one to the exponent field, so the
        // bias here is 1022 rather than 1023. A carry to 2^53 raises the field by one more; at
        // exponent 1023 this gives field 2047 with zero fraction, which is infinity.
        uint64_t bits = (static_cast<uint64_t>(exp - 16383 + 1022) << 52) + kept;
        if (negative) bits |= uint64_t(1) << 63;
        return std::bit_cast<double>(bits);
    }
    double r;
    // Shifting left by one drops the integer bit, so a zero fraction means infinity and anything
    // else becomes a plain quiet NaN without its payload.
    if (exp == 0x7FFF) {
        r = (mant << 1) == 0 ? std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
    } else if (mant == 0) {
        r = 0.0;
    } else {
        // value = mant * 2^(e - 63); extended denormals use the exponent of 1.
        const int e = (exp == 0 ? 1 : exp) - 16383;
        const int lowExp = e - 63;                      // weight of bit 0 of mant
        // top is the weight of the highest set bit of mant.
        const int top = lowExp + (63 - std::countl_zero(mant));
        // Keep 53 significant bits, and no bit below the smallest denormal.
        const int unit = std::max(top - 52, -1074);
        const int shift = unit - lowExp;
        // When no bits fall below unit, mant has at most 53 significant bits, so the conversion is
        // exact and ldexp alone decides any overflow.
        if (shift <= 0) {
            r = std::ldexp(static_cast<double>(mant), lowExp);
        } else if (shift > 64) {
            r = 0.0;
        } else {
            // Round to nearest, ties to even.
            uint64_t kept = shift == 64 ? 0 : mant >> shift;
            const uint64_t rest = shift == 64 ? mant : mant & ((uint64_t(1) << shift) - 1);
            // half is the weight of the highest dropped bit; at shift 11 it is 0x400, the same as
            // in the fast path.
            const uint64_t half = uint64_t(1) << (shift - 1);
            if (rest > half || (rest == half && (kept & 1))) ++kept;
            r = std::ldexp(static_cast<double>(kept), unit);   // inf when out of range
        }
    }
    // The sign is applied last, so negative zero, negative infinity and negative denormals keep
    // their sign.
    return negative ? -r : r;
}

// ---- TWriter ----------------------------------------------------------------------

// The second thread of a writer in the background and the buffer it writes.
struct TWriter::Behind {
    // Guards buf, size, busy, stop and failure against access from both threads.
    std::mutex lock;
    std::condition_variable changed;
    std::unique_ptr<unsigned char[]> buf;
    size_t size = 0;
    bool busy = false;  // buf is being written
    bool stop = false;
    // Holds the first exception raised by a background write, until Wait takes it.
    std::exception_ptr failure;
    std::thread thread;

    // Until nothing is being written; raises what writing raised.
    void Wait() {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [&] { return !busy; });
        // exchange clears the failure, so each failure is raised only once.
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
};

namespace {

// Large buffers of the thread's finished writers, kept for its next writer of the same
// buffer size: writing many files takes no new memory for each.
constexpr size_t kKeptBuffer = 64 * 1024;
// Holds at most two spare buffers, all of the single size recorded in size.
struct SpareBuffers {
    size_t size = 0;
    std::unique_ptr<unsigned char[]> kept[2];
};
// The pool is per thread, so it needs no lock: buffers are taken on the thread that constructs a
// writer and returned on the thread that destroys it.
thread_local SpareBuffers tSpareBuffers;

// Reuse happens only on an exact size match; otherwise the function allocates new, uninitialised
// memory.
std::unique_ptr<unsigned char[]> TakeBuffer(size_t size) {
    SpareBuffers& spare = tSpareBuffers;
    if (size == spare.size)
        for (auto& b : spare.kept)
            if (b) return std::move(b);
    return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
}

void GiveBuffer(std::unique_ptr<unsigned char[]> buf, size_t size) {
    // Buffers under 64 KiB are freed when buf goes out of scope here.
    if (!buf || size < kKeptBuffer) return;
    SpareBuffers& spare = tSpareBuffers;
    // A new size discards the cached buffers, so each thread keeps only one size.
    if (size != spare.size) {
        spare.kept[0].reset();
        spare.kept[1].reset();
        spare.size = size;
    }
    // If both slots are full, buf is freed on return.
    for (auto& b : spare.kept)
        if (!b) {
            b = std::move(buf);
            return;
        }
}

}  // namespace

// The buffer size is clamped to at least 16 bytes.
TWriter::TWriter(TStream& stream, int bufSize, bool inBackground)
    : stream_(stream),
      bufSize_(static_cast<size_t>(std::max(bufSize, 16))),
      buf_(TakeBuffer(bufSize_)) {
    if (!inBackground) return;
    behind_ = std::make_unique<Behind>();
    // A second buffer lets the caller fill one buffer while the thread writes the other.
    behind_->buf = TakeBuffer(bufSize_);
    // The thread uses the raw Behind pointer; this is valid because the destructor joins the
    // thread before behind_ is freed.
    behind_->thread = std::thread([b = behind_.get(), &stream] {
        std::unique_lock<std::mutex> l(b->lock);
        for (;;) {
            // busy is tested before stop, so a buffer handed over just before shutdown is still
            // written.
            b->changed.wait(l, [&] { return b->busy || b->stop; });
            if (!b->busy) return;
            // The lock is released during the write; the caller does not touch b->buf while busy
            // is true, because Spill waits first.
            l.unlock();
            std::exception_ptr failure;
            try {
                stream.WriteBuffer(b->buf.get(), static_cast<int64_t>(b->size));
            } catch (...) {
                failure = std::current_exception();
            }
            l.lock();
            // Only the first failure is kept until Wait rethrows it.
            if (failure && !b->failure) b->failure = failure;
            b->busy = false;
            b->changed.notify_all();
        }
    });
}

// Failures during the destructor's flush are swallowed; call FlushBuffer explicitly to see them.
TWriter::~TWriter() {
    try {
        FlushBuffer();
    } catch (...) {
        // A destructor barrier for any stream's failure: FlushBuffer is the call that reports it.
    }
    if (behind_) {
        {
            std::lock_guard<std::mutex> l(behind_->lock);
            behind_->stop = true;
        }
        behind_->changed.notify_all();
        behind_->thread.join();
        // Buffers go back to the pool only after join, once the thread can no longer use them.
        GiveBuffer(std::move(behind_->buf), bufSize_);
    }
    GiveBuffer(std::move(buf_), bufSize_);
}

void TWriter::Spill() {
    if (used_ == 0) return;
    if (!behind_) {
        // Drop the buffer first so a failed write is not repeated by the destructor.
        const size_t n = used_;
        used_ = 0;
        stream_.WriteBuffer(buf_.get(), static_cast<int64_t>(n));
        return;
    }
    // This waits until the previous buffer is written. If that write failed, the failure is raised
    // here and used_ keeps the unsent bytes.
    behind_->Wait();
    {
        std::lock_guard<std::mutex> l(behind_->lock);
        // The full buffer passes to the thread, and the buffer it just finished comes back empty.
        std::swap(buf_, behind_->buf);
        behind_->size = used_;
        behind_->busy = true;
    }
    used_ = 0;
    behind_->changed.notify_all();
}

void TWriter::FlushBuffer() {
    Spill();
    if (behind_) behind_->Wait();
}

int64_t TWriter::Position() {
    // The stream's position counts the background bytes only after they are written.
    if (behind_) behind_->Wait();
    return stream_.Position() + static_cast<int64_t>(used_);
}

void TWriter::Write(const void* buffer, int64_t count) {
    if (count <= 0) return;
    const auto* p = static_cast<const unsigned char*>(buffer);
    const size_t n = static_cast<size_t>(count);
    // Example with bufSize 16 and used_ 10: 8 bytes spill the buffer and are then copied in, while
    // 16 or more bytes flush the pending data and go straight to the stream, keeping the byte
    // order.
    if (used_ + n > bufSize_) {
        if (n >= bufSize_) {
            FlushBuffer();
            stream_.WriteBuffer(p, count);
            return;
        }
        Spill();
    }
    std::memcpy(buf_.get() + used_, p, n);
    used_ += n;
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

// Eleven bytes: the tag plus ten extended bytes, which is what the reader consumes.
void TWriter::WriteFloat(double value) { Advance(PutFloat(Room(11), value)); }

void TWriter::WriteString(std::string_view s) {
    // When the tag, length and text fit in the buffer at once, they are built in place.
    if (s.size() <= 255 && 2 + s.size() <= bufSize_) {
        unsigned char* h = Room(2 + s.size());
        h[0] = vaString;
        h[1] = static_cast<unsigned char>(s.size());
        std::memcpy(h + 2, s.data(), s.size());
        used_ += 2 + s.size();
        return;
    }
    if (s.size() <= 255) {
        unsigned char h[2] = {vaString, static_cast<unsigned char>(s.size())};
        Write(h, 2);
    } else {
        // The reader reads the length back as a signed int32, so longer strings are refused.
        if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw EWriteError("String too long for the stream");
        unsigned char h[5];
        h[0] = vaLString;
        PutLE(h + 1, s.size(), 4);
        Write(h, 5);
    }
    Write(s.data(), static_cast<int64_t>(s.size()));
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteStr(std::string_view s) {
    // Text longer than 255 bytes is cut to 255; only a length byte and the text are written, with
    // no tag.
    const unsigned char len = static_cast<unsigned char>(std::min<size_t>(s.size(), 255));
    Write(&len, 1);
    Write(s.data(), len);
}

// ---- TReader ----------------------------------------------------------------------

TReader::TReader(TStream& stream, int bufSize) : stream_(stream) {
    // typeid must match exactly, so subclasses of TMemoryStream take the buffered path.
    if (typeid(stream) == typeid(TMemoryStream)) {
        // The bytes from the position on are read where they are; the stream stands at
        // its end meanwhile, as if they had been read into a buffer.
        auto& memory = static_cast<TMemoryStream&>(stream);
        // Example: with size 100 and position 40, the view covers bytes 40 to 99, the stream moves
        // to 100, and Remaining gives 60.
        const int64_t size = memory.Size();
        const int64_t pos = memory.Position();
        streamAt_ = pos;
        streamSize_ = size;
        if (pos < size) {
            cur_ = memory.Memory() + pos;
            lim_ = memory.Memory() + size;
            memory.SetPosition(size);
            streamAt_ = size;
        }
        return;
    }
    // streamAt_ follows the stream position as the reader advances it; streamSize_ is cached and
    // refreshed by CheckLength.
    streamAt_ = stream.Position();
    streamSize_ = stream.Size();
    buf_.resize(static_cast<size_t>(std::max(bufSize, 16)));
}

TReader::~TReader() {
    // Leave the stream just after the last value read.
    if (lim_ > cur_) {
        try {
            stream_.Seek(-static_cast<int64_t>(lim_ - cur_), soCurrent);
        } catch (...) {
            // A destructor barrier for any stream: one that cannot seek back stays where reading stopped.
        }
    }
}

void TReader::ReadError(const char* message) { throw EReadError(message); }

void TReader::PropValueError() { ReadError("Invalid property value"); }

void TReader::Fill() {
    // A memory stream leaves buf_ empty, so running past its view fails here.
    const int64_t n = buf_.empty() ? 0 : stream_.Read(buf_.data(), static_cast<int64_t>(buf_.size()));
    if (n <= 0) ReadError("Stream read error");
    streamAt_ += n;
    cur_ = buf_.data();
    lim_ = cur_ + n;
}

int64_t TReader::Remaining() {
    // rest goes negative if the stream shrank, so it is clamped at zero.
    const int64_t rest = streamSize_ - streamAt_;
    return static_cast<int64_t>(lim_ - cur_) + std::max<int64_t>(rest, 0);
}

// Lengths read from data are checked here, so a corrupt length fails before any allocation.
void TReader::CheckLength(int64_t length) {
    if (length < 0) ReadError("Stream read error");
    if (length <= Remaining()) return;
    // The stream may have grown since its size was asked.
    streamSize_ = stream_.Size();
    if (length > Remaining()) ReadError("Stream read error");
}

std::string TReader::ReadBytes(int64_t length) {
    CheckLength(length);
    if (length <= lim_ - cur_) {
        std::string s(reinterpret_cast<const char*>(cur_), static_cast<size_t>(length));
        cur_ += length;
        return s;
    }
    std::string s(static_cast<size_t>(length), '\0');
    Read(s.data(), length);
    return s;
}

void TReader::Read(void* buffer, int64_t count) {
    if (count <= 0) return;
    auto* p = static_cast<unsigned char*>(buffer);
    size_t want = static_cast<size_t>(count);
    const size_t have = std::min(want, static_cast<size_t>(lim_ - cur_));
    if (have) std::memcpy(p, cur_, have);
    cur_ += have;
    p += have;
    want -= have;
    if (want == 0) return;
    // Large remainders bypass the buffer; streamAt_ assumes ReadBuffer supplies exactly want bytes
    // or raises.
    if (want >= buf_.size()) {
        stream_.ReadBuffer(p, static_cast<int64_t>(want));
        streamAt_ += static_cast<int64_t>(want);
        return;
    }
    while (want > 0) {
        Fill();
        const size_t n = std::min(want, static_cast<size_t>(lim_ - cur_));
        std::memcpy(p, cur_, n);
        cur_ += n;
        p += n;
        want -= n;
    }
}

void TReader::ReadSignature() {
    char sig[4];
    Read(sig, 4);
    if (std::memcmp(sig, "TPF0", 4) != 0) ReadError("Invalid stream format");
}

// Each width is sign-extended, so vaInt8 followed by 0xFF gives -1.
int32_t TReader::ReadIntegerSlow() {
    unsigned char b[4];
    switch (ReadValue()) {
    case vaInt8:
        Read(b, 1);
        return static_cast<int8_t>(b[0]);
    case vaInt16:
        Read(b, 2);
        return static_cast<int16_t>(GetLE(b, 2));
    case vaInt32:
        Read(b, 4);
        return static_cast<int32_t>(GetLE(b, 4));
    default:
        PropValueError();
    }
}

double TReader::ReadFloatSlow() {
    // Integer tags are read and widened to double.
    if (NextValue() != vaExtended) return ReadInteger();
    // When the tag and all ten bytes are already buffered, the value is decoded in place past the
    // tag at cur_[0].
    if (lim_ - cur_ >= 11) {
        const double v = ExtendedToDouble(cur_ + 1);
        cur_ += 11;
        return v;
    }
    ReadByte();
    unsigned char b[10];
    Read(b, 10);
    return ExtendedToDouble(b);
}

std::string TReader::ReadString() {
    int64_t len;
    switch (ReadValue()) {
    case vaString:
        len = ReadByte();
        break;
    case vaLString: {
        unsigned char b[4];
        Read(b, 4);
        // A length with the top bit set becomes negative, and CheckLength rejects it.
        len = static_cast<int32_t>(GetLE(b, 4));
        break;
    }
    default:
        PropValueError();
    }
    return ReadBytes(len);
}

bool TReader::ReadBoolean() {
    switch (ReadValue()) {
    case vaFalse: return false;
    case vaTrue: return true;
    default: PropValueError();
    }
}

std::string TReader::ReadStr() { return ReadBytes(ReadByte()); }

// depth counts open lists. At depth 0, exactly one value is skipped. Example: vaList, then vaInt8
// with 5, then vaNull gives depth 1, then a 1-byte skip, then depth 0, and the loop stops.
void TReader::SkipValue() {
    // Iterative, so deeply nested lists cannot exhaust the stack.
    int64_t depth = 0;
    do {
        int64_t skip = 0;
        switch (ReadValue()) {
        case vaNull:
            // vaNull at depth 0 is a value of its own.
            if (depth > 0) --depth;
            break;
        case vaList: ++depth; break;
        case vaInt8: skip = 1; break;
        case vaInt16: skip = 2; break;
        case vaInt32: skip = 4; break;
        case vaExtended: skip = 10; break;
        case vaString: skip = ReadByte(); break;
        case vaLString: {
            unsigned char b[4];
            Read(b, 4);
            skip = static_cast<int32_t>(GetLE(b, 4));
            break;
        }
        case vaFalse:
        case vaTrue: break;
        default: PropValueError();
        }
        // In a do-while, continue jumps to the depth test.
        if (skip == 0) continue;
        CheckLength(skip);
        const size_t inBuf = std::min(static_cast<size_t>(skip), static_cast<size_t>(lim_ - cur_));
        cur_ += inBuf;
        // Once the buffer is used up, the rest is skipped by seeking, and the returned position
        // updates streamAt_.
        if (static_cast<int64_t>(inBuf) < skip) streamAt_ = stream_.Seek(skip - static_cast<int64_t>(inBuf), soCurrent);
    } while (depth > 0);
}
