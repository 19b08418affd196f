#pragma once
// A file layer between SQLite and the disk, installed as the default for as long as it lives: it counts the
// synchronisations asked of the disk and plays a full disk, a folder that takes only so many database
// files, or a run whose file may only be read, without a mount or a limit the test runner would feel.

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

class FaultVfs {
public:
    FaultVfs() {
        real = sqlite3_vfs_find(nullptr);
        own = *real;
        own.zName = "qarfault";
        own.szOsFile = int(sizeof(File)) + real->szOsFile;
        own.pAppData = this;
        own.xOpen = &Open;
        sqlite3_vfs_register(&own, 1);
    }
    ~FaultVfs() {
        sqlite3_vfs_unregister(&own);
        sqlite3_vfs_register(real, 1);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Every write fails as on a full disk while set.
    std::atomic<bool> diskFull{false};
    // Database files whose path begins with fullFolder: the first roomFor of them opened may be written,
    // later ones fail their writes as on a full disk.
    void LimitFolder(const std::string& folder, int files) {
        std::lock_guard<std::mutex> lock(mutex);
        fullFolder = folder;
        roomFor = files;
    }
    // Main database files whose path begins with this open for reading only, as a file of a folder the
    // program may not write is opened.
    void ReadOnlyFolder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex);
        readOnly = folder;
    }
    int Syncs() const { return syncs.load(); }

private:
    struct File {
        sqlite3_file base;
        FaultVfs* vfs;
        bool full; // fails its writes
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static bool Begins(const char* path, const std::string& prefix) {
        return !prefix.empty() && path && std::strncmp(path, prefix.c_str(), prefix.size()) == 0;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->vfs = self;
        f->full = false;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if ((flags & SQLITE_OPEN_MAIN_DB) && Begins(name, self->readOnly))
                flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
            if (Begins(name, self->fullFolder) && (flags & SQLITE_OPEN_MAIN_DB))
                f->full = self->roomFor-- <= 0;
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
        if (Of(file)->full || Of(file)->vfs->diskFull.load())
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

    sqlite3_vfs* real = nullptr;
    sqlite3_vfs own{};
    sqlite3_io_methods methods{};
    std::atomic<int> syncs{0};
    std::mutex mutex;
    std::string fullFolder, readOnly;
    int roomFor = 0;
};
