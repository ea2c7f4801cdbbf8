/* The test's server file: code enough to be a DLL, and the version resource. */
int __stdcall DllMain(void *module, unsigned reason, void *reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return 1;
}
