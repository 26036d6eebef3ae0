// Any bytes decode without a crash, and what the decoders promise holds.
#include "platform/TextCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = TextCodec::Decode(bytes);

    // Valid UTF-8 without a mark reads back to the very same bytes.
    if (TextCodec::DetectByteOrderMark(bytes) == 0 && TextCodec::IsValidUtf8(bytes) && text.toUtf8() != bytes)
        std::abort();
    // Every byte of Windows-1252 survives a round trip.
    const QString western = TextCodec::DecodeCodePage(bytes, TextCodec::kCodePageWestern);
    if (TextCodec::Encode(western, TextCodec::kCodePageWestern) != bytes)
        std::abort();

    qsizetype breaks = 0;
    for (QChar c : text)
        breaks += c == u'\r' || c == u'\n';
    const QStringList lines = TextCodec::SplitLines(text);
    if (lines.size() > breaks + 1)
        std::abort();
    for (const QString &line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
    }

    for (int cp : {TextCodec::kCodePageHebrew, TextCodec::kCodePageJapanese}) {
        TextCodec::Encode(text, cp);
        TextCodec::DecodeCodePage(bytes, cp);
    }
    return 0;
}
