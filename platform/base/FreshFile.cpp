/*
 * Builds the new file under path plus ".part" and renames it over path at Commit. Write gathers
 * bytes that Flush passes to the system in blocks; the first failure stays in error and stops
 * later writes. Once the file is open, Commit or Discard ends its use, closing fd and emptying
 * temporary so that the destructor finds nothing to remove. The free functions wrap that sequence,
 * except MakeFolderAfresh, which rests on mkdir alone.
 */
#include "platform/base/FreshFile.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBlock = 1 << 16;
}

FFreshFile::FFreshFile(std::string place) : path(std::move(place)), temporary(path + ".part") {
    // What is at the temporary name is no file of anyone's: a link there goes (never what it names), and
    // the new file is made only where nothing is.
    if (unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        error = errno;
        return;
    }
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        error = errno ? errno : EIO;
}

FFreshFile::~FFreshFile() {
    Discard();
}

bool FFreshFile::Flush() {
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done.
    while (error == 0 && done < pending.size()) {
        const ssize_t n = write(fd, pending.data() + done, pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno; counting it as EIO keeps the loop from spinning forever.
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += std::size_t(n);
    }
    pending.clear();
    return error == 0;
}

bool FFreshFile::Write(const void* data, std::size_t size) {
    if (fd < 0 || error != 0)
        return false;
    pending.append(static_cast<const char*>(data), size);
    // True may mean only that the bytes are buffered: 65535 pending bytes wait, and one more
    // flushes them all.
    return pending.size() < kBlock || Flush();
}

bool FFreshFile::Commit() {
    if (fd < 0)
        return false;
    bool ok = Flush();
    // Has to come before the rename, or a crash could leave the new name on a file whose data
    // never reached the disk.
    while (ok && fsync(fd) != 0) {
        if (errno != EINTR) {
            error = errno;
            ok = false;
        }
    }
    // A close error is recorded only if nothing failed earlier, so error keeps the first cause.
    if (close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    fd = -1;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    // The name is given up here, so a later Discard cannot delete a file that another writer has
    // since made under it.
    temporary.clear();
    return ok;
}

void FFreshFile::Discard() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        temporary.clear();
    }
    pending.clear();
}

bool WriteFileAfresh(const std::string& path, std::string_view contents, int* error) {
    FFreshFile file(path);
    // A failed Write skips Commit, and the destructor then removes the temporary file.
    const bool ok = file.Write(contents) && file.Commit();
    if (error)
        *error = file.Error();
    return ok;
}

bool CopyFileAfresh(const std::string& from, const std::string& path, int* error) {
    int dummy = 0;
    int& failure = error ? *error : dummy;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        failure = errno ? errno : EIO;
        return false;
    }
    FFreshFile file(path);
    char block[kBlock];
    bool ok = file.IsOpen();
    while (ok) {
        const ssize_t n = read(in, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            ok = false;
        } else if (n == 0) {
            // End of input leaves ok true, which is what lets the commit below run.
            break;
        } else {
            ok = file.Write(block, std::size_t(n));
        }
    }
    close(in);
    if (ok)
        ok = file.Commit();
    if (!ok && failure == 0)
        failure = file.Error() ? file.Error() : EIO;
    if (ok)
        failure = 0;
    return ok;
}

bool MakeFolderAfresh(const std::string& path, int* error) {
    // mkdir makes nothing through a link at path: it fails as for any name that is taken.
    if (mkdir(path.c_str(), 0777) == 0) {
        if (error)
            *error = 0;
        return true;
    }
    // The EIO fallback keeps a failure from being reported as 0.
    if (error)
        *error = errno ? errno : EIO;
    return false;
}
