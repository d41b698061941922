// Leak checking of this test program uses the project's suppressions for system libraries
// wherever it runs, also where LSAN_OPTIONS is not set; LSAN_OPTIONS adds to these.

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVEX_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
