#include "app/command_line.h"

#include <QString>
#include <QStringList>

#ifdef VANTOREL_MIMALLOC
#include <mimalloc.h>
#endif

#ifdef VANTOREL_MIMALLOC
namespace {

// Large files fill hundreds of megabytes with small objects: huge pages cut the
// page faults that otherwise cost as much as the work itself. The allocator
// reads its options when it starts, before main, and the first memory it hands
// out (the first tens of megabytes of every conversion) keeps the pages it got
// then; so the option is set before any library starts, as the environment
// variable MIMALLOC_LARGE_OS_PAGES would set it.
void UseLargePages(int, char **, char **)
{
    mi_option_set_enabled(mi_option_large_os_pages, true);
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const kUseLargePages)(int, char **,
                                                                                      char **) = UseLargePages;
#endif

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return RunVantorel(argc, argv, arguments);
}
