// Leak checking of this test program: the project's suppressions for system libraries, with
// full stacks, so that what a GL driver unloaded at exit leaves behind still matches them.
// The options apply wherever the program runs (also outside CTest); LSAN_OPTIONS adds to them.

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVEX_LSAN_SUPPRESSIONS ":print_suppressions=0:fast_unwind_on_malloc=0";
}
