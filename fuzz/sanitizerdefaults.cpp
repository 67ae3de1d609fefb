// The sanitizers' settings for the fuzz targets, built into each of them, so that a target
// run by hand on one input reports exactly as it does under scripts/fuzz.sh.

extern "C" const char *__lsan_default_suppressions()
{
    // fontconfig keeps blocks for the life of the process that no pointer of ours reaches.
    return "leak:libfontconfig.so\n";
}

extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
