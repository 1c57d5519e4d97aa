#pragma once
/// @file
/// Saving without ever losing the old file: the new contents go to a
/// temporary file in the target's folder, which replaces the target in one
/// rename once everything was written. Until then, and after any failure,
/// the old file stays as it was and the temporary file is removed.

#include <string>

#include "platform/stream.h"

namespace platform {

/// A file being saved: write to Stream(), then Commit.
class SafeFile {
public:
    /// Opens a temporary file beside target.
    explicit SafeFile(std::string target);
    ~SafeFile();  ///< removes the temporary file unless committed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    /// The stream to write to; nullptr when no temporary file can be made.
    TStream* Stream() { return stream_.get(); }
    const std::string& Target() const { return target_; }  ///< the path being saved
    /// Closes the stream and renames it over the target; false (and the
    /// target untouched) when a write, the close or the rename failed.
    bool Commit();

private:
    std::string target_;
    std::string temp_;
    StreamPtr stream_;
    bool committed_ = false;
};

}  // namespace platform
