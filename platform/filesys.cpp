/*
 * Wraps stat, stdio, std::filesystem and the stream layer in small calls that report failure
 * through their return value. DeleteFile takes its answer from FileType afterwards, so a path that
 * was already missing counts as success and a folder, which it leaves alone, as failure. CopyFile
 * moves data from one stream to another.
 */
#include "platform/filesys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/stream.h"

namespace platform {

int FileType(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return FILE_NONE;
    if (S_ISDIR(st.st_mode)) return FILE_DIRECTORY;
    return FILE_REGULAR;
}

bool CreateFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fclose(f);
    return FileType(path) == FILE_REGULAR;
}

bool DeleteFile(const std::string& path) {
    if (FileType(path) == FILE_REGULAR) std::remove(path.c_str());
    return FileType(path) == FILE_NONE;
}

int CopyFile(const std::string& source, const std::string& destination) {
    StreamPtr in = OpenForReading(source);
    if (!in) return 0;
    StreamPtr out = OpenForWriting(destination);
    if (!out) return 0;
    char block[4096];
    try {
        while (!in->Eof()) {
            size_t got = in->Read(block, sizeof block);
            // No bytes before the end of the stream means a failed read, not a finished copy.
            if (got == 0) return 0;
            WriteFully(*out, block, got);
        }
    } catch (const StreamWriteError&) {
        return 0;
    }
    return out->Close() ? 1 : 0;
}

std::string StripExt(const std::string& path) {
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    // The dot sits in a folder name, so "lib.d/readme" stays whole, while "lib.d/a.tar.gz" becomes
    // "lib.d/a.tar".
    if (path.find('/', dot) != std::string::npos) return path;
    return path.substr(0, dot);
}

std::string RealPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // Removes "." and ".." by text alone, without following symbolic links.
    return p.lexically_normal().generic_string();
}

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform
