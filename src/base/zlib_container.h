#pragma once
// The zlib container: "ZLIBCompress" $1A, an int32 uncompressed size, then one
// RFC 1950 zlib stream. Containers may follow one another in a stream.
#include <cstdint>

#include "platform/rtl/streams.h"

// A failure of packing or unpacking. Its message is "error" as the system
// always showed it; the reason and the place are kept beside it.
class EZLibError : public Exception {
 public:
  // Reason: zlib's own words, or what did not fit. Offset: the position in
  // the source stream where it was found, -1 when there is none.
  EZLibError(AnsiString Reason, int64_t Offset);
  // Other failures of packed data, with a message of their own.
  explicit EZLibError(AnsiString Message) : Exception(std::move(Message)) {}
  const AnsiString& Reason() const { return FReason; }
  int64_t Offset() const { return FOffset; }

 private:
  AnsiString FReason;
  int64_t FOffset = -1;
};

// True and Size set when a header stands at the current position (the stream
// is left behind it); otherwise false with the position unchanged.
bool ReadZLIBHeader(TStream& Stream, int32_t& Size);

// Packs the rest of Source. Level 0..3 maps to zlib 0, 1, default, 9.
void ZLIBCompressStream(TStream& Source, TStream& Dest, int Level);

// Unpacks exactly Count bytes from a zlib stream at Source's position and
// leaves Source just behind the compressed bytes.
void ZLIBDecompressStream(TStream& Source, TStream& Dest, int32_t Count);
// Unpacks at most Count bytes from the start of a zlib stream at Source's
// position into Buffer and puts Source back; the number of bytes unpacked
// (fewer when the data are damaged or end).
int32_t ZLIBPeekStream(TStream& Source, void* Buffer, int32_t Count);

bool IsZLIBCompressedFile(const AnsiString& FileName);

// Does nothing (and creates no DestFile) when SrcFile is not a container.
void ZLIBDecompressFile(const AnsiString& SrcFile, const AnsiString& DestFile);
