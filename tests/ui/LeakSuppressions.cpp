// Qt programs leave fontconfig's caches allocated at exit (fontconfig keeps them for the
// life of the process); LeakSanitizer is told so instead of failing every Qt test.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libfreetype\n"; }
