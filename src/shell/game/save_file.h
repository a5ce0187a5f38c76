// A saved game's file: written whole to a temporary file beside it, flushed
// to the disk, checked and only then renamed over the old file, so that a
// failed or interrupted write leaves the previous save as it was.  Read
// whole (up to one byte more than a whole save, to tell a longer file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The temporary file a save writes first ("<name>.tmp").
std::string SaveTemporaryName(const std::string& fileName);
// Writes the bytes under the file name; false, with any old file of that
// name untouched and no temporary file left, when the temporary file
// cannot be made, written, flushed or closed, or the rename fails.
bool WriteSaveFile(const std::string& fileName, const std::uint8_t* data, std::size_t size);
// Reads the file, at most `expectedSize` + 1 bytes of it (a file of
// another size is read as it is: the caller checks it), into `bytes`,
// whose memory is used again when it has room; false, `bytes` empty, when
// it cannot be opened or read.
bool ReadSaveFile(const std::string& fileName, std::size_t expectedSize, std::vector<std::uint8_t>* bytes);

// Test hook: called after the temporary file is complete and before the
// rename; answering false stops the save there as if the writer had been
// killed (the temporary file stays, as a dead writer leaves it).
using SaveInterruptHook = bool (*)(const char* temporaryName);
void SetSaveInterruptHook(SaveInterruptHook hook);
