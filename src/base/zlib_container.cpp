/*
 * Packs and unpacks a container made of a 17-byte header and one zlib stream, moving the data in
 * pieces of at most 64 KB. Unpacking begins with ReadZLIBHeader, which yields the announced size
 * and leaves the stream at the compressed data, where ZLIBDecompressStream takes over. That size
 * is then held against the real output, and a difference either way is an error. Failures go out
 * through Fail as EZLibError, while Deflater and Inflater free zlib's state on the way; in a peek,
 * damaged data only end the unpacking early.
 */
#include "base/zlib_container.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

#include "platform/rtl/little_endian.h"

namespace {

constexpr char kSignature[13] = {'Z', 'L', 'I', 'B', 'C', 'o', 'm', 'p', 'r', 'e', 's', 's', '\x1A'};
// 13 bytes of signature and 4 of size.
constexpr int kHeaderSize = 17;
constexpr int32_t kChunk = 64 * 1024;

[[noreturn]] void Fail(const AnsiString& reason, int64_t offset = -1) { throw EZLibError(reason, offset); }

// zlib's words for a failed call.
AnsiString ZReason(const z_stream& z, int rc) {
  if (z.msg) return z.msg;
  const char* text = zError(rc);
  return text ? text : "zlib error " + std::to_string(rc);
}

int MapLevel(int level) {
  switch (level) {
    case 0: return 0;
    case 1: return 1;
    case 2: return Z_DEFAULT_COMPRESSION;
    case 3: return 9;
  }
  Fail("unknown level " + std::to_string(level));
}

// When the constructor throws, the destructor does not run, so deflateEnd sees only a state that
// was set up. Inflater works the same way.
struct Deflater {
  z_stream z{};
  explicit Deflater(int level) {
    if (const int rc = deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY); rc != Z_OK)
      Fail(ZReason(z, rc));
  }
  ~Deflater() { deflateEnd(&z); }
};

struct Inflater {
  z_stream z{};
  Inflater() {
    if (const int rc = inflateInit(&z); rc != Z_OK) Fail(ZReason(z, rc));
  }
  ~Inflater() { inflateEnd(&z); }
};

}  // namespace

EZLibError::EZLibError(AnsiString Reason, int64_t Offset)
    : Exception("error"), FReason(std::move(Reason)), FOffset(Offset) {}

bool ReadZLIBHeader(TStream& Stream, int32_t& Size) {
  const int64_t start = Stream.Position();
  unsigned char head[kHeaderSize];
  // A zero byte in the signature area fails the comparison as well, since the
  // signature itself holds none.
  if (Stream.Read(head, kHeaderSize) == kHeaderSize && std::memcmp(head, kSignature, sizeof kSignature) == 0) {
    // The field is read as signed: four FF bytes give -1, which ZLIBDecompressStream refuses.
    Size = static_cast<int32_t>(vn::LoadLE32(head + 13));
    return true;
  }
  // A short read moves the position too, so it is put back in both cases.
  Stream.SetPosition(start);
  return false;
}

void ZLIBCompressStream(TStream& Source, TStream& Dest, int Level) {
  // Checked first, so that a wrong level throws before a byte reaches Dest.
  const int zlevel = MapLevel(Level);
  const int64_t remaining = Source.Size() - Source.Position();
  if (remaining < 0 || remaining > INT32_MAX) Fail("source larger than 2 GB", Source.Position());
  const auto count = static_cast<uint32_t>(remaining);
  unsigned char head[kHeaderSize];
  std::memcpy(head, kSignature, sizeof kSignature);
  vn::StoreLE32(head + 13, count);
  Dest.WriteBuffer(head, kHeaderSize);

  Deflater d(zlevel);
  std::vector<unsigned char> in(kChunk), out(kChunk);
  uint32_t left = count;
  int flush = Z_NO_FLUSH;
  do {
    // New input is read only when deflate has used up the last piece; once Z_FINISH is set the
    // loop just drains output until Z_STREAM_END. 150000 bytes are read as 65536, 65536 and 18928,
    // the last with Z_FINISH. An empty source gets Z_FINISH on the first turn and still gives a
    // complete zlib stream.
    if (d.z.avail_in == 0 && flush == Z_NO_FLUSH) {
      const int32_t n = static_cast<int32_t>(std::min<uint32_t>(left, kChunk));
      Source.ReadBuffer(in.data(), n);
      left -= static_cast<uint32_t>(n);
      d.z.next_in = in.data();
      d.z.avail_in = static_cast<uInt>(n);
      if (left == 0) flush = Z_FINISH;
    }
    d.z.next_out = out.data();
    d.z.avail_out = kChunk;
    const int rc = deflate(&d.z, flush);
    // Z_BUF_ERROR is let through: it only says that this call could make no progress, and the next
    // turn brings new input or room.
    if (rc == Z_STREAM_ERROR) Fail(ZReason(d.z, rc));
    Dest.WriteBuffer(out.data(), kChunk - static_cast<int32_t>(d.z.avail_out));
    if (rc == Z_STREAM_END) break;
  } while (true);
}

void ZLIBDecompressStream(TStream& Source, TStream& Dest, int32_t Count) {
  const int64_t start = Source.Position();
  if (Count < 0) Fail("negative size " + std::to_string(Count), start);
  // A memory stream that already has room for Count bytes at its position is
  // inflated into directly. The size field never decides what is allocated.
  unsigned char* direct = nullptr;
  if (auto* m = dynamic_cast<TMemoryStream*>(&Dest); m && m->Size() - m->Position() >= Count)
    direct = static_cast<unsigned char*>(m->Memory()) + m->Position();
  Inflater f;
  std::vector<unsigned char> in(kChunk), out(kChunk);
  int64_t produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (f.z.avail_in == 0) {
      const int32_t n = Source.Read(in.data(), kChunk);
      if (n <= 0) Fail("the data end before the zlib stream does", start + int64_t(f.z.total_in));
      f.z.next_in = in.data();
      f.z.avail_in = static_cast<uInt>(n);
    }
    // With Count bytes out, the rest of the stream, such as its checksum, is still read, but into
    // the scratch buffer, so the direct block is not overrun. A further byte of output trips the
    // check below.
    const bool intoDest = direct && produced < Count;
    unsigned char* target = intoDest ? direct + produced : out.data();
    const auto room = static_cast<uInt>(intoDest ? Count - produced : kChunk);
    f.z.next_out = target;
    f.z.avail_out = room;
    rc = inflate(&f.z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) Fail(ZReason(f.z, rc), start + int64_t(f.z.total_in));
    const int64_t got = room - f.z.avail_out;
    // More output than announced means the size field does not fit the data.
    if (produced + got > Count)
      Fail("more data than the " + std::to_string(Count) + " bytes announced", start + int64_t(f.z.total_in));
    if (!intoDest) Dest.WriteBuffer(target, static_cast<int32_t>(got));
    produced += got;
  }
  if (produced != Count)
    Fail(std::to_string(produced) + " bytes of the " + std::to_string(Count) + " announced",
         start + int64_t(f.z.total_in));
  // Direct output went past the stream object, so its position is moved here.
  if (direct) Dest.Seek(Count, soCurrent);
  // Input read beyond the zlib stream is given back, so that a following container starts at the
  // position. With 65536 bytes read and 60000 used, this seeks by -5536.
  if (f.z.avail_in > 0) Source.Seek(-static_cast<int64_t>(f.z.avail_in), soCurrent);
}

int32_t ZLIBPeekStream(TStream& Source, void* Buffer, int32_t Count) {
  const int64_t start = Source.Position();
  if (Count <= 0) return 0;
  Inflater f;
  std::vector<unsigned char> in(std::min<int32_t>(kChunk, 4096));
  f.z.next_out = static_cast<unsigned char*>(Buffer);
  f.z.avail_out = static_cast<uInt>(Count);
  int rc = Z_OK;
  try {
    // The loop ends when the buffer is full, the stream is complete, the input runs out or inflate
    // reports an error. The result is counted from the room left: Count 100 with 30 unused gives
    // 70.
    while (rc == Z_OK && f.z.avail_out > 0) {
      if (f.z.avail_in == 0) {
        const int32_t n = Source.Read(in.data(), int32_t(in.size()));
        if (n <= 0) break;
        f.z.next_in = in.data();
        f.z.avail_in = static_cast<uInt>(n);
      }
      rc = inflate(&f.z, Z_NO_FLUSH);
    }
  } catch (...) {
    Source.SetPosition(start);
    throw;
  }
  Source.SetPosition(start);
  return Count - static_cast<int32_t>(f.z.avail_out);
}

bool IsZLIBCompressedFile(const AnsiString& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  int32_t size = 0;
  return ReadZLIBHeader(f, size);
}

void ZLIBDecompressFile(const AnsiString& SrcFile, const AnsiString& DestFile) {
  TFileStream src(SrcFile, fmOpenRead | fmShareDenyWrite);
  int32_t count = 0;
  if (!ReadZLIBHeader(src, count)) return;
  // Unpacked beside the target and moved into place only when complete, so a
  // damaged source never destroys an existing DestFile.
  vn::WriteFileReplacing(DestFile, [&](TStream& dest) { ZLIBDecompressStream(src, dest, count); });
}
