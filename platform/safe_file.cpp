#include "platform/safe_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/filesys.h"

namespace platform {

SafeFile::SafeFile(std::string target) : target_(std::move(target)) {
    std::string pattern = target_ + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return;
    // mkstemp makes the file private; give it the mode a plain new file (or
    // the file it replaces) would have.
    struct stat old {};
    mode_t mode;
    if (stat(target_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    temp_ = name.data();
    stream_ = OpenForWriting(temp_);
    if (!stream_) {
        DeleteFile(temp_);
        temp_.clear();
    }
}

SafeFile::~SafeFile() {
    if (stream_) stream_->Close();
    if (!committed_ && !temp_.empty()) DeleteFile(temp_);
}

bool SafeFile::Commit() {
    if (!stream_ || committed_) return false;
    bool closed = stream_->Close();
    stream_.reset();
    if (!closed || !RenameFile(temp_, target_)) return false;
    committed_ = true;
    return true;
}

bool BackUpFile(const std::string& from, const std::string& to) {
    StreamPtr in = OpenForReading(from);
    if (!in) return false;
    SafeFile out(to);
    if (!out.Stream()) return false;
    char block[4096];
    try {
        while (!in->Eof()) {
            const size_t got = in->Read(block, sizeof block);
            if (got == 0) return false;
            WriteFully(*out.Stream(), block, got);
        }
    } catch (const StreamWriteError&) {
        return false;
    }
    return out.Commit();
}

SaveTarget ResolveSaveTarget(const std::string& path, const std::string& defaultExt) {
    SaveTarget where;
    where.given = RealPath(path);
    where.givenKind = FileType(where.given);
    where.target = where.given;
    if (StripExt(where.target) == where.target) where.target += defaultExt;
    return where;
}

bool FinishSave(const SaveTarget& where, bool backup, const std::vector<SafeFile*>& files) {
    // A folder where a file goes would fail its rename after the files
    // before it were replaced: nothing is put in place then.
    for (SafeFile* file : files)
        if (FileType(file->Target()) == FILE_DIRECTORY) return false;
    // Without the backup asked for, the old contents would be lost: no
    // backup, no save.
    if (backup && where.givenKind == FILE_REGULAR && !BackUpFile(where.given, where.given + ".bak")) return false;
    for (SafeFile* file : files)
        if (!file->Commit()) return false;
    // The file at the path as given was replaced by one with the extension;
    // the new file is in place whether or not the old one can go.
    if (where.givenKind == FILE_REGULAR && where.given != where.target) DeleteFile(where.given);
    return true;
}

}  // namespace platform
