// Reading and replacing files safely: the host's files named on its command
// line and the player's own files.
//
// Reading: only regular files. A path is opened without blocking (a FIFO
// would otherwise wait for a writer) and checked on the open descriptor
// before anything reads it; folders, FIFOs, devices and sockets are refused.
//
// Writing: a file is replaced, never written in place. The new content goes
// to a temporary file created exclusively beside the target under an
// unpredictable name (no link is followed), is flushed to disk, and is then
// renamed over the target. A target that exists and is not a regular file (a
// device, a FIFO, a folder, a symbolic link to anything) is refused; a failed
// write leaves the old file as it was and removes the temporary file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>

namespace platform::files {

// A descriptor open for reading on the regular file at `path` (its status in
// `info` when given), or -1 with a message ("cannot <action> <path>: ...").
// The caller closes it.
int openRegularFile(const std::string& path, std::string& error, struct stat* info = nullptr,
                    const char* action = "read");

// The whole content of the regular file at `path`, at most `limit` bytes.
bool readRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error);

// Writes the new content of `path` to `fd` (a temporary file, open for
// writing and reading); false with a message on failure.
using ContentWriter = std::function<bool(int fd, std::string& error)>;

// Replaces `path` by what `write` puts in the temporary file. A new file gets
// the permissions the process's file-creation mask allows, a replaced file
// keeps its own.
bool replaceFile(const std::string& path, const ContentWriter& write, std::string& error);
bool replaceFile(const std::string& path, const void* bytes, std::size_t size, std::string& error);

// Writes all of `bytes` to `fd`.
bool writeAll(int fd, const void* bytes, std::size_t size);

} // namespace platform::files
