#pragma once
// Small files that must survive a crash at any moment and a second copy of the game running at the
// same time: a capped whole-file read, an atomic replace, setting a damaged file aside, and an
// exclusive lock on the folder they live in.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vr {

struct SmallFile {
    enum class Status { Missing, Ok, Damaged };
    Status status = Status::Missing;
    std::string bytes;  // the whole file when Ok
    std::string why;  // when Damaged: "is not a regular file", "is larger than 1048576 bytes", ...
};

// Reads a small regular file whole, in one pass. A missing file (or folder, or a dangling link) is
// Missing; anything that is not a regular file, is larger than `cap` bytes or cannot be read is
// Damaged, with `why` saying which. Never blocks on a FIFO or a device.
SmallFile readSmallFile(const std::filesystem::path& file, std::size_t cap = std::size_t(1) << 20);

// The write step of writeFileAtomically, as ::write: tests hand in one that fails the way a full
// or failing disk does.
using WriteCall = long (*)(int fd, const void* data, std::size_t size);

// Replaces `file` with `bytes` so that a crash at any moment leaves either the old or the new
// contents: a temporary file with a unique name in the same folder (created exclusively, never
// through a link), written, synced, renamed over `file`, then the folder synced. The folder must
// exist. On failure returns false with `error` set, and no temporary file is left behind. The
// error names `file`, never the temporary file's random name, so that the same cause reads the
// same at every attempt ("cannot write <file>: No space left on device").
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error, WriteCall write = nullptr);

// Whether `path` is longer than the system takes (a name over NAME_MAX bytes, or the whole over
// PATH_MAX): every call on it would fail with "File name too long", whatever is or is not there.
bool pathTooLong(const std::filesystem::path& path);

// The prefix of the temporary files writeFileAtomically makes for `file` ("<file>.tmp-").
std::string tempFilePrefix(const std::filesystem::path& file);

// Removes the temporary files an interrupted writeFileAtomically of `file` left behind (and the
// single "<file>.tmp" of older builds). Only safe while holding the folder's FolderLock, which
// every writer holds: then no live writer can own them. Returns how many were removed.
int removeLeftoverTempFiles(const std::filesystem::path& file);

// Renames a damaged file (or folder, or link) aside as "<file>.damaged-<unix time>[-n]", never over
// an earlier one. Returns the new path, or an empty path with `error` set.
std::filesystem::path setFileAside(const std::filesystem::path& file, std::string* error);

// An exclusive advisory lock on a data folder, held until destroyed; meant to live as long as the
// process. Two locks on one folder exclude each other even inside one process, so a process should
// make one per folder and share it among everything that writes there. A lock that finds the folder
// missing can try again once it exists (acquire); one that found the folder busy stays busy.
class FolderLock {
public:
    explicit FolderLock(std::filesystem::path folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries again when the folder was missing or unusable before; true when the lock is held.
    bool acquire();
    bool held() const { return fd >= 0; }
    // Another instance holds the folder; it is theirs for as long as they run.
    bool busy() const { return isBusy; }
    // Why the lock is not held ("in use by another instance", "is not a folder", ...).
    const std::string& why() const { return reason; }
    const std::filesystem::path& folder() const { return where; }
    // The lock holds the folder it opened, not its path: a folder removed and made again under
    // the same name is another folder, which another copy of the game may lock. "" while the
    // path still leads to the locked folder (or nothing is held), else what became of it.
    std::string moved() const;

private:
    std::filesystem::path where;
    int fd = -1;
    // The locked folder's identity, from the descriptor the lock is on.
    unsigned long long device = 0, inode = 0;
    bool isBusy = false;
    std::string reason;
};

}  // namespace vr
