#pragma once
// The clip-art figures of one genre source, drawn as EMF files.
#include <filesystem>
#include <set>
#include <string>

namespace vn::content {
namespace fs = std::filesystem;
// Draws every figure of source below out; answers their number. Raises
// std::runtime_error naming the line of a fault.
int BuildClipArt(const fs::path& source, const fs::path& out);
// The files written by this run (canonical paths); writers add theirs.
std::set<std::string>& Written();
// Adds a file to them; safe from any thread.
void NoteWritten(const fs::path& file);
}  // namespace vn::content
