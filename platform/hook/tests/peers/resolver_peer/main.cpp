// A program that links the hook layer but calls none of it, as the client does: prints the
// objects it loaded at start, in the order in which their symbols are looked up.
#include <cstdio>
#include <link.h>

int main()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            std::printf("%s\n", info->dlpi_name);
            return 0;
        },
        nullptr);
    return 0;
}
