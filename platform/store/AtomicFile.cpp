#include "platform/store/AtomicFile.h"

// What std::filesystem lacks: exclusive no-follow creation, fsync of a file and of a folder,
// rename that refuses to replace, and advisory locks.
#include <fcntl.h>     // open, renameat2 flags
#include <stdio.h>     // rename, renameat2
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, write, fsync, close, unlink

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>  // NAME_MAX, PATH_MAX
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace vr {
namespace {

namespace fs = std::filesystem;

// Bounds the search for a free name; reaching it means something else is wrong.
constexpr int kMaxNameAttempts = 1000;

std::string errnoText(int error = errno) {
    return std::error_code(error, std::generic_category()).message();
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool setError(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

long systemWrite(int fd, const void* data, std::size_t size) {
    return long(::write(fd, data, size));
}

bool writeAll(int fd, std::string_view bytes, WriteCall write) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string randomSuffix() {
    std::random_device device;
    const std::uint64_t bits = (std::uint64_t(device()) << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// Renames without ever replacing what is already at `to`; false with errno EEXIST when taken.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the flag: look first; symlink_status, so that even a dangling link
    // under that name counts as taken.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

SmallFile readSmallFile(const fs::path& file, std::size_t cap) {
    SmallFile out;
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; it is refused below anyway.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return out;  // no such file, or no such folder
        out.status = SmallFile::Status::Damaged;
        out.why = "could not be opened (" + errnoText() + ")";
        return out;
    }
    out.status = SmallFile::Status::Damaged;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        out.why = "could not be examined (" + errnoText() + ")";
    } else if (!S_ISREG(info.st_mode)) {
        out.why = "is not a regular file";
    } else if (std::uint64_t(info.st_size) > cap) {
        out.why = "is larger than " + std::to_string(cap) + " bytes";
    } else {
        // One pass, bounded by the cap even if the file grows while we read it: one byte more
        // than it should hold tells us it did.
        out.bytes.resize(std::min(std::size_t(info.st_size), cap) + 1);
        std::size_t got = 0;
        int readError = 0;
        for (;;) {
            if (got == out.bytes.size()) {
                if (got > cap) break;
                out.bytes.resize(std::min(cap + 1, got * 2));
            }
            const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readError = errno;
            if (n <= 0) break;
            got += std::size_t(n);
        }
        if (readError != 0) {
            out.why = "could not be read (" + errnoText(readError) + ")";
            out.bytes.clear();
        } else if (got > cap) {
            out.why = "is larger than " + std::to_string(cap) + " bytes";
            out.bytes.clear();
        } else {
            out.bytes.resize(got);
            out.status = SmallFile::Status::Ok;
        }
    }
    ::close(fd);
    if (out.status != SmallFile::Status::Ok) out.bytes.clear();
    return out;
}

std::string tempFilePrefix(const fs::path& file) {
    return file.filename().string() + ".tmp-";
}

bool writeFileAtomically(const fs::path& file, std::string_view bytes, std::string* error,
                         WriteCall write) {
    const fs::path folder = folderOf(file);
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxNameAttempts && fd < 0; ++attempt) {
        temp = folder / (tempFilePrefix(file) + randomSuffix());
        // Exclusive and no-follow: neither another writer's file nor a planted link is ever
        // written through.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
        return setError(error,
                        "cannot create a temporary file for " + file.string() + ": " + errnoText());

    const bool written = writeAll(fd, bytes, write ? write : systemWrite) && ::fsync(fd) == 0;
    const int writeError = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const std::string why = errnoText(written ? errno : writeError);
        ::unlink(temp.c_str());
        return setError(error, "cannot write " + file.string() + ": " + why);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = errnoText();
        ::unlink(temp.c_str());
        return setError(error, "cannot replace " + file.string() + ": " + why);
    }
    // The rename is only durable once the folder entry itself reaches the disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return setError(error, "cannot open folder " + folder.string() + ": " + errnoText());
    // Some file systems cannot sync a folder (EINVAL); on those the rename is as durable as it
    // gets.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(dir);
    if (!synced)
        return setError(error,
                        "cannot sync folder " + folder.string() + ": " + errnoText(syncError));
    return true;
}

bool pathTooLong(const fs::path& path) {
    if (path.native().size() >= std::size_t(PATH_MAX)) return true;
    for (const fs::path& name : path)
        if (name.native().size() > std::size_t(NAME_MAX)) return true;
    return false;
}

int removeLeftoverTempFiles(const fs::path& file) {
    const std::string prefix = tempFilePrefix(file);
    const std::string older = file.filename().string() + ".tmp";
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) && name != older) continue;
        // Only files and links: a folder under that name is nobody's temporary file.
        const fs::file_type type = it->symlink_status(ec).type();
        if (type != fs::file_type::regular && type != fs::file_type::symlink) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

fs::path setFileAside(const fs::path& file, std::string* error) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::string base =
        file.string() + ".damaged-" +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    for (int n = 0; n < kMaxNameAttempts; ++n) {
        const fs::path aside = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (renameNoReplace(file, aside)) return aside;
        if (errno != EEXIST) {
            setError(error, errnoText());
            return {};
        }
    }
    setError(error,
             "every name up to " + base + "-" + std::to_string(kMaxNameAttempts - 1) + " is taken");
    return {};
}

FolderLock::FolderLock(fs::path folder) : where(std::move(folder)) {
    acquire();
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing the only descriptor releases the lock
}

bool FolderLock::acquire() {
    if (fd >= 0) return true;
    if (isBusy) return false;
    // The lock is taken on the folder itself, so it leaves nothing behind in it.
    const int dir = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        reason = errno == ENOTDIR  ? "is not a folder"
                 : errno == ENOENT ? "does not exist"
                                   : "cannot be opened (" + errnoText() + ")";
        return false;
    }
    if (::flock(dir, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            ::close(dir);
            isBusy = true;
            reason = "is in use by another instance of the game";
            return false;
        }
        // A file system that cannot lock at all: another instance would go unnoticed there, but
        // refusing to save would lose this one's progress for certain.
        reason = "cannot be locked (" + errnoText() + ")";
    } else {
        reason.clear();
    }
    struct stat info {};
    if (::fstat(dir, &info) == 0) {
        device = info.st_dev;
        inode = info.st_ino;
    }
    fd = dir;
    return true;
}

std::string FolderLock::moved() const {
    if (fd < 0) return "";
    struct stat info {};
    if (::stat(where.c_str(), &info) != 0)
        return errno == ENOENT ? "was removed while the game ran"
                               : "cannot be examined (" + errnoText() + ")";
    if (info.st_dev != device || info.st_ino != inode)
        return "was replaced by another folder while the game ran";
    return "";
}

}  // namespace vr
