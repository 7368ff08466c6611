#pragma once
// Whole-file saves that survive a power loss. The new content goes into a
// file beside the target, which takes the target's permission bits; once it
// is complete and flushed, it is renamed over the target and the folder is
// flushed, so that the rename itself is on disk. Until the rename the old
// file stays as it was. Paths here are the file system's (UTF-8).
#include <string>

namespace vn {

// Creates a new, empty file beside sysTarget (exclusively, with a unique
// name) and returns its descriptor; sysTemp receives its path. -1 with errno
// set on failure.
int CreateReplacementFile(const std::string& sysTarget, std::string& sysTemp);
// Renames sysTemp over sysTarget and flushes the folder. The caller has
// flushed sysTemp's data. 0, or the errno of the failed rename (sysTemp then
// still exists).
int CommitReplacement(const std::string& sysTemp, const std::string& sysTarget);
// Copies sysSource over sysTarget the same way: the copy is written beside
// the target, flushed and renamed over it. 0, or the errno of the failure
// (the target is then as it was).
int CopyFileReplacing(const std::string& sysSource, const std::string& sysTarget);
// Writes data as the whole new content of sysTarget the same way. 0, or the
// errno of the failure (the target is then as it was).
int WriteFileReplacing(const std::string& sysTarget, const std::string& data);
// Flushes the folder holding sysPath, so that a new or renamed name in it
// reaches the disk. False when the folder cannot be flushed.
bool SyncFolderOf(const std::string& sysPath);

}  // namespace vn
