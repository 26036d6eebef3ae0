// Splitting delimited text into records.

#include "formats/csv/CSVParser.h"

namespace {

// A record whose quoted field is still open after this many lines is taken to
// have a stray quote: its first line is read again with the quote closing at the
// line's end, so that one bad quote cannot swallow the rest of a file.
constexpr qsizetype kMaxRecordLines = 64;

struct FieldSpan
{
    bool InBuffer = false;
    qsizetype Start = 0;
    qsizetype Length = 0;
};

} // namespace

TCsvRecordReader::TCsvRecordReader(const EncodedLines &lines, QChar separator, QChar quote)
    : FLines(lines), FSeparator(separator), FQuote(quote)
{
}

bool TCsvRecordReader::Next()
{
    FFields.clear();
    if (FNext >= FLines.size())
        return false;
    FLine = FNext + 1;
    QStringView line = FLines.at(FNext++);

    // Most lines of most files hold no quote: the fields are views of the line.
    if (FQuote.isNull() || !line.contains(FQuote)) {
        qsizetype start = 0;
        for (;;) {
            const qsizetype sep = line.indexOf(FSeparator, start);
            if (sep < 0) {
                FFields.push_back(line.sliced(start));
                break;
            }
            FFields.push_back(line.sliced(start, sep - start));
            start = sep + 1;
        }
        return true;
    }

    static thread_local std::vector<FieldSpan> spans;
    spans.clear();
    FBuffer.clear();
    // The record's text when it runs over several lines; the fields of a single
    // line without doubled quotes stay views of the line.
    bool joined = false;
    bool lineOnly = false;
    qsizetype lineCount = 1;
    // The first line's length in the joined copy, which begins with it.
    qsizetype firstLength = 0;
    QStringView text = line;
    qsizetype i = 0;

restart:
    for (;;) {
        // One field from i.
        qsizetype q = i;
        while (q < text.size() && text[q] == u' ')
            ++q;
        if (q < text.size() && text[q] == FQuote) {
            const qsizetype contentStart = q + 1;
            qsizetype j = contentStart;
            bool copied = false;
            FieldSpan span{false, contentStart, 0};
            for (;;) {
                const qsizetype close = text.indexOf(FQuote, j);
                if (close < 0) {
                    if (lineOnly || FNext >= FLines.size() || lineCount >= kMaxRecordLines) {
                        if (!lineOnly && lineCount > 1) {
                            // Unclosed: read the first line again, quotes closing at its end.
                            FNext = FLine;
                            lineOnly = true;
                            joined = false;
                            spans.clear();
                            FBuffer.clear();
                            FJoined = FJoined.first(firstLength);
                            text = FJoined;
                            i = 0;
                            goto restart;
                        }
                        // The quote runs to the end of the text.
                        if (copied)
                            FBuffer.append(text.sliced(j));
                        else
                            span.Length = text.size() - contentStart;
                        j = text.size();
                        break;
                    }
                    // The field goes on on the next line: work on a joined copy.
                    if (!joined) {
                        FJoined = text.toString();
                        firstLength = FJoined.size();
                        joined = true;
                    }
                    FJoined.append(u'\n');
                    FJoined.append(FLines.at(FNext++));
                    ++lineCount;
                    text = FJoined;
                    continue;
                }
                if (close + 1 < text.size() && text[close + 1] == FQuote) {
                    // A doubled quote stands for one.
                    if (!copied) {
                        span = FieldSpan{true, FBuffer.size(), 0};
                        FBuffer.append(text.sliced(contentStart, close + 1 - contentStart));
                        copied = true;
                    } else {
                        FBuffer.append(text.sliced(j, close + 1 - j));
                    }
                    j = close + 2;
                    continue;
                }
                if (copied)
                    FBuffer.append(text.sliced(j, close - j));
                else
                    span.Length = close - contentStart;
                j = close + 1;
                break;
            }
            // Text after the closing quote belongs to the field as it is.
            const qsizetype sep = j < text.size() ? text.indexOf(FSeparator, j) : -1;
            const qsizetype tailEnd = sep < 0 ? text.size() : sep;
            if (tailEnd > j) {
                if (!copied) {
                    const qsizetype length = span.Length;
                    span = FieldSpan{true, FBuffer.size(), 0};
                    FBuffer.append(text.sliced(contentStart, length));
                    copied = true;
                }
                FBuffer.append(text.sliced(j, tailEnd - j));
            }
            if (copied)
                span.Length = FBuffer.size() - span.Start;
            if (joined && !copied) {
                // Views of the joined copy would not outlive the next record.
                const qsizetype start = FBuffer.size();
                FBuffer.append(text.sliced(span.Start, span.Length));
                span = FieldSpan{true, start, span.Length};
            }
            spans.push_back(span);
            if (sep < 0)
                break;
            i = sep + 1;
        } else {
            const qsizetype sep = text.indexOf(FSeparator, i);
            const qsizetype end = sep < 0 ? text.size() : sep;
            if (joined) {
                spans.push_back(FieldSpan{true, FBuffer.size(), end - i});
                FBuffer.append(text.sliced(i, end - i));
            } else {
                spans.push_back(FieldSpan{false, i, end - i});
            }
            if (sep < 0)
                break;
            i = sep + 1;
        }
    }
    for (const FieldSpan &s : spans)
        FFields.push_back(s.InBuffer ? QStringView(FBuffer).sliced(s.Start, s.Length)
                                     : text.sliced(s.Start, s.Length));
    return true;
}

std::vector<QStringList> TCSVParser::Records(const EncodedLines &lines, QChar separator, QChar quote,
                                             qsizetype max)
{
    std::vector<QStringList> records;
    TCsvRecordReader reader(lines, separator, quote);
    while (qsizetype(records.size()) < max && reader.Next()) {
        const std::vector<QStringView> &all = reader.Fields();
        const size_t kept = qMin(all.size(), size_t(kMaxCsvColumns));
        QStringList fields;
        fields.reserve(qsizetype(kept));
        for (size_t f = 0; f < kept; ++f)
            fields << all[f].toString();
        records.push_back(std::move(fields));
    }
    return records;
}
