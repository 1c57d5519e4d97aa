#pragma once
/// @file
/// File services. Paths use "/" as the separator.

#include <string>

namespace platform {

/// What FileType finds at a path.
enum FileKind { FILE_NONE = 0, FILE_REGULAR = 1, FILE_DIRECTORY = 2 };

/// A FileKind: nothing, a file or a folder.
int FileType(const std::string& path);
/// Creates or truncates an empty file; true when the path is then a file.
bool CreateFile(const std::string& path);
/// True when nothing is at the path afterwards.
bool DeleteFile(const std::string& path);
/// Copies in blocks of 4096 bytes; 1 on success, 0 when a file cannot be
/// opened or a write fails.
int CopyFile(const std::string& source, const std::string& destination);
/// The path without everything from its last "." on, unless a "/" follows it.
std::string StripExt(const std::string& path);
/// The path resolved against the current directory.
std::string RealPath(const std::string& path);
/// Renames over an existing target in one step; true on success.
bool RenameFile(const std::string& from, const std::string& to);

}  // namespace platform
