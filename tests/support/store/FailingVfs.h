/*
 * Puts a copy of SQLite's default file system in front of the original and makes chosen calls
 * fail. The constructor registers the copy as the default, its open() has the base open the real
 * file, and a method table then forwards each call or returns the fault's error code. The state is
 * static because SQLite calls plain function pointers, so keep one instance at a time: a second
 * would take the first as its base. Create it before opening the database, since SQLite picks the
 * file system at that moment.
 */
#pragma once

#include <sqlite3.h>


namespace mztest {

// The default SQLite file system with one fault switched on, as a full disk, a failing disk or a
// refused permission show themselves to SQLite. Installed as the default for its lifetime.
class FailingVfs {
 public:
  // NoPermission stops files from opening, ReadError fails reads, and FullDisk fails writes and
  // syncs; None forwards everything.
  enum class Fault { None, FullDisk, ReadError, NoPermission };

  explicit FailingVfs(Fault fault) {
    fault_ = fault;
    base_ = sqlite3_vfs_find(nullptr);
    // Copying keeps the base's other entries, such as delete and access, so the faults do not
    // touch those.
    vfs_ = *base_;
    vfs_.zName = "mztest-failing";
    // SQLite allocates szOsFile bytes per open file, so this makes room for our header and the
    // base file together. With 8-byte pointers the header takes 16 bytes, so a base size of 120
    // becomes 136.
    vfs_.szOsFile = base_->szOsFile + static_cast<int>(sizeof(Wrapped));
    vfs_.xOpen = &open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FailingVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering the base again with 1 makes it the default once more.
    sqlite3_vfs_register(base_, 1);
  }
  FailingVfs(const FailingVfs&) = delete;
  FailingVfs& operator=(const FailingVfs&) = delete;

 private:
  struct Wrapped {
    // Must stay first: SQLite hands back a sqlite3_file pointer, which is cast straight to
    // Wrapped.
    sqlite3_file header;  // our methods
    sqlite3_file* real;   // the base file, stored right after
  };
  static inline Fault fault_ = Fault::None;
  static inline sqlite3_vfs* base_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline sqlite3_io_methods methods_{};

  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<Wrapped*>(f)->real; }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    if (fault_ == Fault::NoPermission) return SQLITE_CANTOPEN;
    auto* w = reinterpret_cast<Wrapped*>(file);
    // The base file lives in the same block, after our header.
    w->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(Wrapped));
    int rc = base_->xOpen(base_, name, w->real, flags, outFlags);
    if (rc != SQLITE_OK) {
      // Null methods tell SQLite that there is nothing to close after a failed open.
      file->pMethods = nullptr;
      return rc;
    }
    // Starting from the base's table keeps its iVersion, by which SQLite decides whether the
    // shared-memory and fetch methods may be called.
    methods_ = *w->real->pMethods;
    // Forwarded calls pass real(f) and not f, because the base expects its own file structure
    // behind the pointer.
    methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    methods_.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
      if (fault_ == Fault::ReadError) return SQLITE_IOERR_READ;
      return real(f)->pMethods->xRead(real(f), buf, n, at);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
      if (fault_ == Fault::FullDisk) return SQLITE_FULL;
      return real(f)->pMethods->xWrite(real(f), buf, n, at);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      // A sync reports its own I/O error code, while a write under the same fault reports
      // SQLITE_FULL.
      if (fault_ == Fault::FullDisk) return SQLITE_IOERR_FSYNC;
      return real(f)->pMethods->xSync(real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
    methods_.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    methods_.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); };
    methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); };
    methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); };
    file->pMethods = &methods_;
    return SQLITE_OK;
  }
};

}  // namespace mztest
