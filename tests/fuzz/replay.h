#pragma once
// The replay harness shared by the fuzz drivers: one driver per reader of
// outside bytes. A driver writes valid inputs of its reader with our own
// writers, mutates them, and replays a folder of inputs, each in a forked
// child whose time an alarm bounds and whose memory the sanitizer's
// allocator options (or, without the sanitizer, an address-space limit)
// bound. See README.md for the commands.
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vn::fuzz {

struct TReader {
  const char* Name;
  // Writes valid inputs into Folder (ending in "/"). Read goes by their
  // extensions, which mutations keep.
  std::function<void(const std::string& Folder)> WriteSeeds;
  // Reads one input as the program reads such bytes, and uses what it read.
  // An Exception is the reader refusing the input; anything else, a crash,
  // a hang, a leak or an oversized allocation is a finding.
  std::function<void(const std::string& Path)> Read;
  // A mutation that knows the input's structure (for instance one stream of
  // a compound file changed): writes Out and answers true, or answers false
  // to leave the input to the byte mutations. May be empty.
  std::function<bool(const std::string& Seed, std::mt19937& Rng, const std::string& Out)> MutateStructure;
  // The reader draws or lays out, so the child needs the Qt application.
  bool NeedsQt = false;
};

int Main(int argc, char** argv, const TReader& Reader);

// One byte-level change, a third of the time 2 to 6: flipped bits, interesting values over bytes
// and little-endian integers, cut, repeated or spliced ranges; biased to
// the first kilobyte, where headers and counts live.
std::string MutateBytes(const std::string& Input, std::mt19937& Rng, const std::vector<std::string>& Others);

// One property value of a component stream changed in place: an integer,
// a real or a date to an edge value, a string's or binary's length beyond
// what follows, or a string's text to lead bytes. Property names stay, so
// the reader gets to the value. False when Input holds no such value.
bool MutateComponentValue(std::string& Input, std::mt19937& Rng);

std::string ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, const std::string& Bytes);
// Every stream of the compound file at Path, by "\" path.
std::vector<std::string> CompoundStreamPaths(const std::string& Path);
// Out := Seed with the stream at StreamPath replaced by Bytes.
void ReplaceCompoundStream(const std::string& Seed, const std::string& StreamPath, const std::string& Bytes,
                           const std::string& Out);
// One stream of a compound-file seed mutated; a packed (zlib container)
// stream is unpacked first, so that the reader behind the packing is reached.
bool MutateCompoundStream(const std::string& Seed, std::mt19937& Rng, const std::string& Out);

}  // namespace vn::fuzz
