#include "i18n/LanguageFile.h"

#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Blanks and control characters, as the language files have always been trimmed.
QStringView TrimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QStringList LanguageFileLines(QByteArrayView bytes)
{
    qsizetype markLength = 0;
    int codePage = TextCodec::DetectByteOrderMark(bytes, &markLength);
    if (codePage == 0)
        codePage = TextCodec::kCodePageUtf8;
    return TextCodec::SplitLines(TextCodec::DecodeCodePage(bytes.sliced(markLength), codePage));
}

std::optional<QStringList> ReadLanguageFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(kMaxLanguageFileBytes + 1);
    if (bytes.size() > kMaxLanguageFileBytes) {
        // Keep whole lines only: the cut may split an entry, or a UTF-8 sequence.
        bytes.truncate(kMaxLanguageFileBytes);
        const qsizetype lastBreak = qMax(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(qMax<qsizetype>(lastBreak, 0));
    }
    return LanguageFileLines(bytes);
}

TLanguageFileContent ParseLanguageFile(const QStringList &lines)
{
    TLanguageFileContent content;
    QString sectionName = kDefaultSectionName.toString();
    // The section of the last header, made at its first line: a header without
    // lines leaves no trace, so a later header of the same name is "the first".
    TLanguageSection *current = nullptr;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const qsizetype open = line.indexOf(u'[');
        if (open >= 0) {
            const qsizetype close = line.indexOf(u']', open + 1);
            sectionName = line.sliced(open + 1, (close < 0 ? line.size() : close) - open - 1);
            current = nullptr;
            continue;
        }
        if (current == nullptr) {
            content.push_back({sectionName, {}});
            current = &content.back();
        }
        current->Lines.append(line);
    }
    return content;
}

const TLanguageSection *FindLanguageSection(const TLanguageFileContent &content, QStringView name)
{
    for (const TLanguageSection &section : content) {
        if (section.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

TLanguageEntry ParseLanguageEntry(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    // A line without "=" is no entry: it arrives as key 0, which every window ignores.
    if (equals < 0) {
        const QStringView text = TrimControls(line);
        return {0, text.size() > kMaxLanguageValueLength ? QString() : text.toString()};
    }
    const QStringView value = TrimControls(line.sliced(equals + 1));
    if (value.size() > kMaxLanguageValueLength)
        return {};
    bool ok = false;
    const qlonglong number = TrimControls(line.first(equals)).toLongLong(&ok, 10);
    return {ok ? static_cast<int>(static_cast<quint64>(number) & 0xFFFF) : 0, value.toString()};
}
