// The font libraries keep caches until the process ends; the leak checker is told to ignore them, and
// only them. The list is the one in tests/lsan.supp.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libfreetype.so\n";
}
