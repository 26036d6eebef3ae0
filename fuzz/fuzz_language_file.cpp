// Any bytes as a language file: the parser never crashes, and what it gives keeps
// the format's rules.
#include "i18n/LanguageFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = LanguageFileLines(bytes);
    const TLanguageFileContent content = ParseLanguageFile(lines);
    qsizetype entries = 0;
    for (const TLanguageSection &section : content) {
        // A section exists only through its lines, and no header is one of them.
        if (section.Lines.isEmpty())
            std::abort();
        if (FindLanguageSection(content, section.Name) == nullptr)
            std::abort();
        for (const QString &line : section.Lines) {
            if (line.isEmpty() || line.contains(u'['))
                std::abort();
            const TLanguageEntry entry = ParseLanguageEntry(line);
            if (entry.Key < 0 || entry.Key > 0xFFFF || entry.Value.size() > line.size())
                std::abort();
        }
        entries += section.Lines.size();
    }
    if (entries > lines.size())
        std::abort();
    return 0;
}
