#pragma once
// A file written afresh: made exclusively under a name of its own beside its place (never opened through a
// link or a file found there), written, synchronised, and renamed into place. The rename replaces what is
// at the place (a link itself, never the file a link names), so a reader sees the old file or the whole new
// one, and a file outside the folder is never written through a link planted in it.

#include <cstddef>
#include <string>
#include <string_view>

class FFreshFile {
public:
    // Makes the file that is to take path's place. A failure (IsOpen false) is kept in Error().
    explicit FFreshFile(std::string path);
    // A file that was not committed is removed.
    ~FFreshFile();
    FFreshFile(const FFreshFile&) = delete;
    FFreshFile& operator=(const FFreshFile&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // False once any write failed; the later ones are not tried.
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Whether every write so far reached the file.
    bool Good() const { return fd >= 0 && error == 0; }
    // Synchronises the file, closes it and renames it into place; false (and nothing at the place changed)
    // when any step failed.
    bool Commit();
    // Removes the unfinished file; the place keeps what it held.
    void Discard();
    // The system's error of the first failure, 0 when there was none.
    int Error() const { return error; }
    const std::string& Path() const { return path; }

private:
    bool Flush();

    std::string path;
    std::string temporary;
    int fd = -1;
    int error = 0;
    std::string pending; // written in blocks
};

// Writes contents as the file at path, afresh; false with *error set when it failed.
bool WriteFileAfresh(const std::string& path, std::string_view contents, int* error = nullptr);
// Copies the file from to path, afresh; false with *error set when it failed.
bool CopyFileAfresh(const std::string& from, const std::string& path, int* error = nullptr);
// Makes the folder path, exclusively: false (EEXIST) when anything, a link included, is there.
bool MakeFolderAfresh(const std::string& path, int* error = nullptr);
