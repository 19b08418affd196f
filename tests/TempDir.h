/*
 * Each folder gets a unique name on construction and is deleted as a tree on destruction, and
 * copying is barred so that two objects never delete the same one. The derived class also
 * redirects an environment variable, and its destructor restores the variable before the base
 * destructor removes the folder.
 */
#pragma once
// Temporary folders for tests, removed with everything in them.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qartest-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        dir = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path() const { return dir.string(); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }

private:
    std::filesystem::path dir;
};

// A temporary folder that QAR_INI_DIR names while it exists.
class ScopedIniDir : public TempDir {
public:
    ScopedIniDir() {
        const char* old = std::getenv("QAR_INI_DIR");
        hadOld = old != nullptr;
        // Copied because the later setenv may invalidate getenv's pointer.
        if (old)
            oldValue = old;
        setenv("QAR_INI_DIR", path().c_str(), 1);
    }
    ~ScopedIniDir() {
        if (hadOld)
            setenv("QAR_INI_DIR", oldValue.c_str(), 1);
        else
            unsetenv("QAR_INI_DIR");
    }

private:
    bool hadOld = false;
    std::string oldValue;
};
