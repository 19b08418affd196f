#pragma once
// A file layer between SQLite and the disk, installed as the default once and for the rest of the test
// program (files opened through it may outlive any test): it counts the synchronisations asked of the disk
// and plays a full disk, a folder that takes only so many database files or so many bytes, a folder the
// program may not write, and opens the system refuses, without a mount or a limit the test runner would
// feel. The opens are refused in the system call SQLite opens files with, so SQLite answers them as it
// answers the system's own refusals. FaultVfsScope clears the faults when it begins and ends.

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

class FaultVfs {
public:
    static FaultVfs& Installed() {
        static FaultVfs* const vfs = new FaultVfs;
        return *vfs;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        fullDisk.clear();
        fullFolder.clear();
        readOnly.clear();
        roomy.clear();
        roomFor = 0;
        sizedFolder.clear();
        sizeLimit = 0;
        refused.clear();
        refusal = 0;
        counted.clear();
        opensLeft = opensSeen = 0;
        countedError = 0;
    }

    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // From now on every write to a file whose path begins with folder fails as on a full disk; an empty
    // folder ends it.
    void FillDisk(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex);
        fullDisk = folder;
    }
    // Database files whose path begins with folder: the first files of them (by path) may be written, the
    // others fail their writes as on a full disk.
    void LimitFolder(const std::string& folder, int files) {
        std::lock_guard<std::mutex> lock(mutex);
        fullFolder = folder;
        roomFor = files;
        roomy.clear();
    }
    // Files whose path begins with folder cannot be opened for writing, as in a folder the program may not
    // write: SQLite then opens a run's data file for reading only.
    void ReadOnlyFolder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex);
        readOnly = folder;
    }
    // From now on the files under folder may hold bytes in all, as on a small file system: a write, or a
    // mapping of shared memory, that would take more fails as on a full disk. An empty folder ends it.
    void LimitFolderSize(const std::string& folder, std::uintmax_t bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        sizedFolder = folder;
        sizeLimit = bytes;
    }
    // Every open for writing of a file whose path begins with prefix fails with the system error error (an
    // EIO of a failing disk); SQLite then tries to open the file for reading only. An empty prefix ends it.
    void RefuseWriting(const std::string& prefix, int error) {
        std::lock_guard<std::mutex> lock(mutex);
        refused = prefix;
        refusal = error;
    }
    // The n-th open (1 the next) of a file whose path begins with prefix fails with the system error error;
    // the opens before and after it do not.
    void FailOpen(const std::string& prefix, int n, int error) {
        std::lock_guard<std::mutex> lock(mutex);
        counted = prefix;
        opensLeft = n;
        countedError = error;
    }
    // Opens of files under prefix since it was last asked (FailOpen's count).
    int OpensCounted() {
        std::lock_guard<std::mutex> lock(mutex);
        const int n = opensSeen;
        opensSeen = 0;
        return n;
    }
    int Syncs() const { return syncs.load(); }

private:
    FaultVfs() {
        real = sqlite3_vfs_find(nullptr);
        own = *real;
        own.zName = "qarfault";
        own.szOsFile = int(sizeof(File)) + real->szOsFile;
        own.pAppData = this;
        own.xOpen = &Open;
        sqlite3_vfs_register(&own, 1);
        installed = this;
        systemOpen = reinterpret_cast<OpenCall>(real->xGetSystemCall(real, "open"));
        real->xSetSystemCall(real, "open", reinterpret_cast<sqlite3_syscall_ptr>(&SystemOpen));
    }

    using OpenCall = int (*)(const char*, int, int);
    static inline FaultVfs* installed = nullptr;
    static inline OpenCall systemOpen = nullptr;

    // The system call SQLite opens files with.
    static int SystemOpen(const char* path, int flags, int mode) {
        if (int error = installed->OpenError(path, flags)) {
            errno = error;
            return -1;
        }
        return systemOpen(path, flags, mode);
    }
    int OpenError(const char* path, int flags) {
        std::lock_guard<std::mutex> lock(mutex);
        const bool writing = (flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT);
        if (Begins(path, counted)) {
            ++opensSeen;
            if (opensLeft > 0 && --opensLeft == 0)
                return countedError;
        }
        if (writing && Begins(path, readOnly))
            return EACCES;
        if (writing && Begins(path, refused))
            return refusal;
        return 0;
    }

    struct File {
        sqlite3_file base;
        FaultVfs* vfs;
        const char* name; // valid until the file is closed
        bool full;        // fails its writes
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static bool Begins(const char* path, const std::string& prefix) {
        return !prefix.empty() && path && std::strncmp(path, prefix.c_str(), prefix.size()) == 0;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->vfs = self;
        f->name = name;
        f->full = false;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if (Begins(name, self->fullFolder) && (flags & SQLITE_OPEN_MAIN_DB)) {
                if (!self->roomy.count(name) && int(self->roomy.size()) < self->roomFor)
                    self->roomy.insert(name);
                f->full = !self->roomy.count(name);
            }
        }
        const int rc = self->real->xOpen(self->real, name, f->Real(), flags, outFlags);
        if (rc != SQLITE_OK || !f->Real()->pMethods) {
            file->pMethods = nullptr;
            return rc;
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        if (!self->methods.xClose) {
            self->methods = *f->Real()->pMethods;
            self->methods.xClose = &Close;
            self->methods.xRead = &Read;
            self->methods.xWrite = &Write;
            self->methods.xTruncate = &Truncate;
            self->methods.xSync = &Sync;
            self->methods.xFileSize = &FileSize;
            self->methods.xLock = &Lock;
            self->methods.xUnlock = &Unlock;
            self->methods.xCheckReservedLock = &CheckReservedLock;
            self->methods.xFileControl = &FileControl;
            self->methods.xSectorSize = &SectorSize;
            self->methods.xDeviceCharacteristics = &DeviceCharacteristics;
            self->methods.xShmMap = &ShmMap;
            self->methods.xShmLock = &ShmLock;
            self->methods.xShmBarrier = &ShmBarrier;
            self->methods.xShmUnmap = &ShmUnmap;
            self->methods.xFetch = &Fetch;
            self->methods.xUnfetch = &Unfetch;
        }
        file->pMethods = &self->methods;
        return rc;
    }

    static File* Of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
    static sqlite3_file* R(sqlite3_file* file) { return Of(file)->Real(); }

    static int Close(sqlite3_file* file) { return R(file)->pMethods->xClose(R(file)); }
    static int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
        return R(file)->pMethods->xRead(R(file), data, amount, offset);
    }
    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (Of(file)->full || Of(file)->vfs->Full(Of(file)->name))
            return SQLITE_FULL;
        FaultVfs& vfs = *Of(file)->vfs;
        std::string folder;
        std::uintmax_t limit = 0;
        if (!vfs.Sized(Of(file)->name, folder, limit))
            return R(file)->pMethods->xWrite(R(file), data, amount, offset);
        // Checked and written under a lock of its own, so that two threads do not both take the last room.
        std::lock_guard<std::mutex> lock(vfs.roomMutex);
        sqlite3_int64 size = 0;
        if (R(file)->pMethods->xFileSize(R(file), &size) != SQLITE_OK)
            size = 0;
        const sqlite3_int64 end = offset + amount;
        if (end > size && !HasRoom(folder, limit, std::uintmax_t(end - size)))
            return SQLITE_FULL;
        return R(file)->pMethods->xWrite(R(file), data, amount, offset);
    }
    static int Truncate(sqlite3_file* file, sqlite3_int64 size) {
        return R(file)->pMethods->xTruncate(R(file), size);
    }
    static int Sync(sqlite3_file* file, int flags) {
        ++Of(file)->vfs->syncs;
        return R(file)->pMethods->xSync(R(file), flags);
    }
    static int FileSize(sqlite3_file* file, sqlite3_int64* size) {
        return R(file)->pMethods->xFileSize(R(file), size);
    }
    static int Lock(sqlite3_file* file, int level) { return R(file)->pMethods->xLock(R(file), level); }
    static int Unlock(sqlite3_file* file, int level) { return R(file)->pMethods->xUnlock(R(file), level); }
    static int CheckReservedLock(sqlite3_file* file, int* out) {
        return R(file)->pMethods->xCheckReservedLock(R(file), out);
    }
    static int FileControl(sqlite3_file* file, int op, void* arg) {
        return R(file)->pMethods->xFileControl(R(file), op, arg);
    }
    static int SectorSize(sqlite3_file* file) { return R(file)->pMethods->xSectorSize(R(file)); }
    static int DeviceCharacteristics(sqlite3_file* file) {
        return R(file)->pMethods->xDeviceCharacteristics(R(file));
    }
    static int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
        FaultVfs& vfs = *Of(file)->vfs;
        std::string folder;
        std::uintmax_t limit = 0;
        if (!extend || !vfs.Sized(Of(file)->name, folder, limit))
            return R(file)->pMethods->xShmMap(R(file), page, size, extend, out);
        // The shared memory of a database is a file beside it, grown a region at a time.
        std::lock_guard<std::mutex> lock(vfs.roomMutex);
        std::error_code ec;
        std::uintmax_t now = std::filesystem::file_size(std::string(Of(file)->name) + "-shm", ec);
        if (ec)
            now = 0;
        const std::uintmax_t need = std::uintmax_t(page + 1) * std::uintmax_t(size);
        if (need > now && !HasRoom(folder, limit, need - now))
            return SQLITE_IOERR_SHMSIZE;
        return R(file)->pMethods->xShmMap(R(file), page, size, extend, out);
    }
    static int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
        return R(file)->pMethods->xShmLock(R(file), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* file) { R(file)->pMethods->xShmBarrier(R(file)); }
    static int ShmUnmap(sqlite3_file* file, int deleteFlag) {
        return R(file)->pMethods->xShmUnmap(R(file), deleteFlag);
    }
    // No memory mapping: every write goes through Write.
    static int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    bool Full(const char* name) {
        std::lock_guard<std::mutex> lock(mutex);
        return Begins(name, fullDisk);
    }
    // Whether the file lies in the folder of limited size, and that folder and its limit.
    bool Sized(const char* name, std::string& folder, std::uintmax_t& limit) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!Begins(name, sizedFolder))
            return false;
        folder = sizedFolder;
        limit = sizeLimit;
        return true;
    }
    // Whether the files under folder and more bytes stay within limit.
    static bool HasRoom(const std::string& folder, std::uintmax_t limit, std::uintmax_t more) {
        std::uintmax_t used = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code sized;
            if (it->is_regular_file(sized))
                used += it->file_size(sized);
        }
        return used + more <= limit;
    }

    sqlite3_vfs* real = nullptr;
    sqlite3_vfs own{};
    sqlite3_io_methods methods{};
    std::atomic<int> syncs{0};
    std::mutex mutex;
    // Held around a write and its check of the room left; mutex is never held around a call of the real
    // layer, which may open a file.
    std::mutex roomMutex;
    std::string fullDisk, fullFolder, readOnly, sizedFolder, refused, counted;
    std::set<std::string> roomy;
    int roomFor = 0;
    std::uintmax_t sizeLimit = 0;
    int refusal = 0;
    int opensLeft = 0, opensSeen = 0, countedError = 0;
};

// The faults of one test, none before and none after it.
class FaultVfsScope {
public:
    FaultVfsScope() : vfs(FaultVfs::Installed()) { vfs.Clear(); }
    ~FaultVfsScope() { vfs.Clear(); }
    FaultVfsScope(const FaultVfsScope&) = delete;
    FaultVfsScope& operator=(const FaultVfsScope&) = delete;
    FaultVfs* operator->() { return &vfs; }

private:
    FaultVfs& vfs;
};
