#include "Version.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void PrintUsage()
{
    std::fputs("Usage: vantorel [options] [profile] input... output.ofx\n"
               "Converts QIF and OFX-family files into an OFX 1.02 file.\n\n"
               "  --help       show this text\n"
               "  --version    show the version\n",
               stdout);
}

}  // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (args.contains(QStringLiteral("--version"))) {
        std::printf("Vantorel %s\n", VANTOREL_VERSION);
        return 0;
    }
    PrintUsage();
    return args.contains(QStringLiteral("--help")) ? 0 : 2;
}
