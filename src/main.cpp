#include "app/command_line.h"

#include <QString>
#include <QStringList>

#ifdef VANTOREL_MIMALLOC
#include <mimalloc.h>
#endif

int main(int argc, char *argv[])
{
#ifdef VANTOREL_MIMALLOC
    // Large files fill hundreds of megabytes with small objects: huge pages
    // cut the page faults that otherwise cost as much as the work itself.
    mi_option_set_enabled(mi_option_large_os_pages, true);
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return RunVantorel(argc, argv, arguments);
}
