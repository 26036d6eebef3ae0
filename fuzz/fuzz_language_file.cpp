// Any bytes as a language file: the parser never crashes, and what it gives keeps
// the format's rules. Each value is then filled in as a window fills in its
// message, with its own text and its line as arguments: the filled text keeps
// its bound whatever placeholders the value holds.
#include "i18n/LanguageFile.h"
#include "i18n/TextFill.h"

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
            if (entry.Key < 0 || entry.Key > 0xFFFF || entry.Value.size() > line.size() ||
                entry.Value.size() > kMaxLanguageValueLength)
                std::abort();
            const QString filled = FillText(entry.Value, entry.Value, line, entry.Key);
            const QString named = FillPlaceholder(entry.Value, u"%s", line);
            for (const QString &text : {filled, named}) {
                if (text.size() > kMaxFilledTextLength ||
                    (text.size() == kMaxFilledTextLength && text.back().isHighSurrogate()))
                    std::abort();
            }
            // Without a placeholder the text is the value itself.
            if (!entry.Value.contains(u'%') && (filled != entry.Value || named != entry.Value))
                std::abort();
        }
        entries += section.Lines.size();
    }
    if (entries > lines.size())
        std::abort();
    return 0;
}
