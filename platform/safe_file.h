#pragma once
/// @file
/// Saving without ever losing the old file: the new contents go to a
/// temporary file in the target's folder, which replaces the target in one
/// rename once everything was written. Until then, and after any failure,
/// the old file stays as it was and the temporary file is removed.

#include <string>
#include <vector>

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

/// Copies a file through a SafeFile: a failed copy leaves an older file at
/// `to` as it was. True when `to` then holds every byte of `from`.
bool BackUpFile(const std::string& from, const std::string& to);

/// Where a file format's saver writes. The backup and the removal of the
/// replaced file look at the path as given; the new file goes to the path
/// with the format's extension added when it has none. So saving to "level"
/// over a file "level" keeps "level.bak" (when asked), writes "level.knz"
/// and removes "level"; saving to "level" when only "level.knz" exists
/// replaces "level.knz" and keeps no backup of it.
struct SaveTarget {
    std::string given;   ///< the path as given, made absolute
    std::string target;  ///< the file written: `given`, plus the extension when it has none
    int givenKind = 0;   ///< FileType(given) before the save
};

/// The SaveTarget of a path, for the default extension (".knz", ".knb").
SaveTarget ResolveSaveTarget(const std::string& path, const std::string& defaultExt);

/// Ends a save whose files were all written to their SafeFiles: copies the
/// file at the given path to given + ".bak" when `backup` is set and a file
/// is there, puts every file in place, the main one last, and then removes
/// the file at the given path when it is not the target. False, with the old
/// files as they were, when a file's target is a folder or the backup
/// failed; a rename that fails after others succeeded leaves those in place.
bool FinishSave(const SaveTarget& where, bool backup, const std::vector<SafeFile*>& files);

}  // namespace platform
