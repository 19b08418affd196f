#pragma once
// A file layer between SQLite and the disk, installed as the default once and for the rest of the test
// program (files opened through it may outlive any test): it counts the synchronisations asked of the disk
// and plays a full disk, a folder that takes only so many database files, or a run whose file may only be
// read, without a mount or a limit the test runner would feel. FaultVfsScope clears the faults when it
// begins and ends.

#include <sqlite3.h>

#include <atomic>
#include <cstring>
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
    // Main database files whose path begins with this open for reading only, as a file of a folder the
    // program may not write is opened.
    void ReadOnlyFolder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex);
        readOnly = folder;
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
            if ((flags & SQLITE_OPEN_MAIN_DB) && Begins(name, self->readOnly))
                flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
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

    sqlite3_vfs* real = nullptr;
    sqlite3_vfs own{};
    sqlite3_io_methods methods{};
    std::atomic<int> syncs{0};
    std::mutex mutex;
    std::string fullDisk, fullFolder, readOnly;
    std::set<std::string> roomy;
    int roomFor = 0;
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
