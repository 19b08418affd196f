#pragma once
// Helpers for the drawing kit's tests: a QZLINK folder with the kit's message file, and file reading.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"

// A kit installation folder that QZLINK names while it exists, with MSG/QZMSG.DAT holding the given text.
class ScopedKitDir : public TempDir {
public:
    explicit ScopedKitDir(const std::string& messages = "") {
        const char* old = std::getenv("QZLINK");
        hadOld = old != nullptr;
        if (old)
            oldValue = old;
        std::filesystem::create_directories(path() + "/MSG");
        if (!messages.empty())
            write("MSG/QZMSG.DAT", messages);
        setenv("QZLINK", path().c_str(), 1);
    }
    ~ScopedKitDir() {
        if (hadOld)
            setenv("QZLINK", oldValue.c_str(), 1);
        else
            unsetenv("QZLINK");
    }
    void write(const std::string& rel, const std::string& text) const {
        std::ofstream(path() + "/" + rel, std::ios::binary) << text;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(path() + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string errors() const { return read("MSG/QZERR.DAT"); }

private:
    bool hadOld = false;
    std::string oldValue;
};

// The kit's message codes with a text each, as the installed message file holds them.
inline const char* kKitMessages = "NOFILE\t\tcannot open the file\n"
                                  "ABEND  end of file in a table\n"
                                  "UNKGROUP stray group\n"
                                  "UNKTABLE unknown table\n"
                                  "NOENTITIES no entities section\n"
                                  "UNKENTITY bad entity\n"
                                  "SPHRTHETA azimuth out of range\n"
                                  "SPHRPHI polar angle out of range\n";

inline int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}
