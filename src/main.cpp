#include "app/command_line.h"
#include "app/gui/MainWindow.h"

#include <QString>
#include <QStringList>

#include <new>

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

// The allocator's own operator new aborts the process when memory runs out (it
// never sees a new-handler from here), where C++ throws std::bad_alloc: the
// conversion catches that and tells the user, and an existing output stays as
// it was. So the throwing forms ask for memory without aborting and throw.
void *operator new(std::size_t size)
{
    if (void *p = mi_new_nothrow(size))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    if (void *p = mi_new_nothrow(size))
        return p;
    throw std::bad_alloc();
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *p = mi_new_aligned_nothrow(size, static_cast<std::size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    if (void *p = mi_new_aligned_nothrow(size, static_cast<std::size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}

__attribute__((section(".preinit_array"), used)) static void (*const kUseLargePages)(int, char **,
                                                                                     char **) = UseLargePages;
#endif

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return RunVantorel(argc, argv, arguments, RunMainWindow);
}
