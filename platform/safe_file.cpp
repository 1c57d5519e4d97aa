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

}  // namespace platform
