#include "platform/TextCodec.h"

#include <QtEndian>

#include <unicode/ucnv.h>

#include <cstring>
#include <memory>

namespace TextCodec {

namespace {

struct ConverterDeleter
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

const char *IcuNameOf(int codePage)
{
    switch (codePage) {
    case kCodePageWestern:
        return "windows-1252";
    case kCodePageHebrew:
        return "windows-1255";
    case kCodePageJapanese:
        return "windows-932";
    case kCodePageCentralEuropean:
        return "windows-1250";
    case kCodePageCyrillic:
        return "windows-1251";
    default:
        return nullptr;
    }
}

// Opening an ICU converter costs far more than converting a short text, and the
// writer converts field by field; so each thread keeps one converter per code
// page and resets it before use.
UConverter *ConverterFor(int codePage)
{
    thread_local ConverterPtr western, hebrew, japanese, central, cyrillic;
    ConverterPtr *slot = nullptr;
    switch (codePage) {
    case kCodePageWestern:
        slot = &western;
        break;
    case kCodePageHebrew:
        slot = &hebrew;
        break;
    case kCodePageJapanese:
        slot = &japanese;
        break;
    case kCodePageCentralEuropean:
        slot = &central;
        break;
    case kCodePageCyrillic:
        slot = &cyrillic;
        break;
    default:
        return nullptr;
    }
    if (!*slot) {
        UErrorCode err = U_ZERO_ERROR;
        ConverterPtr conv(ucnv_open(IcuNameOf(codePage), &err));
        if (U_FAILURE(err) || !conv)
            return nullptr;
        // Windows writes "?" for a character the code page lacks; ICU's default
        // would be the SUB control character, which importers choke on.
        ucnv_setSubstChars(conv.get(), "?", 1, &err);
        if (U_FAILURE(err))
            return nullptr;
        *slot = std::move(conv);
    }
    ucnv_reset(slot->get());
    return slot->get();
}

QString DecodeWithIcu(QByteArrayView bytes, int codePage)
{
    UConverter *conv = ConverterFor(codePage);
    if (!conv)
        return QString::fromLatin1(bytes);
    // These code pages never give more UTF-16 units than bytes; the loop below
    // still grows the buffer should that ever change.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const char *source = bytes.data();
    const char *sourceLimit = source + bytes.size();
    UChar *begin = reinterpret_cast<UChar *>(out.data());
    UChar *target = begin;
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(conv, &target, begin + out.size(), &source, sourceLimit, nullptr, true, &err);
        if (err != U_BUFFER_OVERFLOW_ERROR)
            break;
        const qsizetype used = target - begin;
        out.resize(out.size() * 2);
        begin = reinterpret_cast<UChar *>(out.data());
        target = begin + used;
    }
    out.truncate(target - begin);
    return out;
}

QByteArray EncodeWithIcu(QStringView text, int codePage)
{
    UConverter *conv = ConverterFor(codePage);
    if (!conv)
        return text.toLatin1();
    QByteArray out(text.size() + 16, Qt::Uninitialized);
    const UChar *source = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *sourceLimit = source + text.size();
    char *target = out.data();
    for (;;) {
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(conv, &target, out.data() + out.size(), &source, sourceLimit, nullptr, true, &err);
        if (err != U_BUFFER_OVERFLOW_ERROR)
            break;
        const qsizetype used = target - out.data();
        out.resize(out.size() * 2);
        target = out.data() + used;
    }
    out.truncate(target - out.data());
    return out;
}

// UTF-16 bytes (without their mark) as text; nullopt when strict and the bytes
// are no valid UTF-16.
std::optional<QString> DecodeUtf16(QByteArrayView bytes, bool bigEndian, bool strict)
{
    if (strict && bytes.size() % 2 != 0)
        return std::nullopt;
    const qsizetype units = bytes.size() / 2;
    QString out(units, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<char16_t>(bytes.data(), units, out.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), units, out.data());
    if (strict && !out.isValidUtf16())
        return std::nullopt;
    if (bytes.size() % 2 != 0)
        out.append(QChar::ReplacementCharacter);
    return out;
}

// UTF-8 bytes as text; nullopt when they are not valid UTF-8 (overlong forms,
// encoded surrogates, code points past U+10FFFF and a sequence cut off at the end
// all count as invalid). Qt's decoder turns every malformed sequence into U+FFFD,
// so text without that character came from valid bytes, and only the rare text
// that holds one needs the validator; this is faster than a decoder that tracks
// errors.
std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter) && !IsValidUtf8(bytes))
        return std::nullopt;
    return text;
}

} // namespace

int DetectByteOrderMark(QByteArrayView bytes, qsizetype *markLength)
{
    int codePage = 0;
    qsizetype length = 0;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        codePage = kCodePageUtf8;
        length = 3;
    } else if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        codePage = kCodePageUtf16LE;
        length = 2;
    } else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        codePage = kCodePageUtf16BE;
        length = 2;
    }
    if (markLength)
        *markLength = length;
    return codePage;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Most text is ASCII: test eight bytes at a time.
        while (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int follow;
        unsigned char lo = 0x80, hi = 0xBF; // range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c == 0xE0) {
            follow = 2;
            lo = 0xA0; // no overlong three-byte forms
        } else if (c >= 0xE1 && c <= 0xEC) {
            follow = 2;
        } else if (c == 0xED) {
            follow = 2;
            hi = 0x9F; // no encoded surrogates
        } else if (c >= 0xEE && c <= 0xEF) {
            follow = 2;
        } else if (c == 0xF0) {
            follow = 3;
            lo = 0x90; // no overlong four-byte forms
        } else if (c >= 0xF1 && c <= 0xF3) {
            follow = 3;
        } else if (c == 0xF4) {
            follow = 3;
            hi = 0x8F; // nothing past U+10FFFF
        } else {
            return false;
        }
        if (end - p <= follow)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= follow; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += follow + 1;
    }
    return true;
}

QString DecodeAnsi(QByteArrayView bytes)
{
    if (std::optional<QString> text = DecodeUtf8Strict(bytes))
        return std::move(*text);
    return DecodeWithIcu(bytes, kCodePageWestern);
}

std::optional<QString> DecodeWithByteOrderMark(QByteArrayView bytes, int *codePage)
{
    qsizetype markLength = 0;
    const int marked = DetectByteOrderMark(bytes, &markLength);
    const QByteArrayView body = bytes.sliced(markLength);
    std::optional<QString> text;
    switch (marked) {
    case kCodePageUtf8:
        text = DecodeUtf8Strict(body);
        break;
    case kCodePageUtf16LE:
        text = DecodeUtf16(body, false, true);
        break;
    case kCodePageUtf16BE:
        text = DecodeUtf16(body, true, true);
        break;
    default:
        text = DecodeUtf8Strict(bytes);
        if (codePage)
            *codePage = text ? kCodePageUtf8 : kCodePageWestern;
        return text ? std::move(text) : DecodeWithIcu(bytes, kCodePageWestern);
    }
    if (codePage)
        *codePage = marked;
    return text;
}

QString Decode(QByteArrayView bytes)
{
    if (std::optional<QString> text = DecodeWithByteOrderMark(bytes))
        return std::move(*text);
    return DecodeAnsi(bytes);
}

QString DecodeCodePage(QByteArrayView bytes, int codePage)
{
    switch (codePage) {
    case kCodePageUtf8:
        return QString::fromUtf8(bytes);
    case kCodePageUtf16LE:
        return *DecodeUtf16(bytes, false, false);
    case kCodePageUtf16BE:
        return *DecodeUtf16(bytes, true, false);
    default:
        return DecodeWithIcu(bytes, codePage);
    }
}

QString CodePageName(int codePage)
{
    switch (codePage) {
    case kCodePageUtf8:
        return QStringLiteral("UTF-8");
    case kCodePageUtf16LE:
        return QStringLiteral("UTF-16LE");
    case kCodePageUtf16BE:
        return QStringLiteral("UTF-16BE");
    case kCodePageJapanese:
        return QStringLiteral("Shift-JIS");
    default:
        return QStringLiteral("Windows-%1").arg(codePage);
    }
}

QStringList SplitLines(QStringView text)
{
    QStringList lines;
    const QChar *p = text.data();
    const QChar *end = p + text.size();
    while (p < end) {
        const QChar *start = p;
        while (p < end && (p->unicode() > u'\r' || (p->unicode() != u'\r' && p->unicode() != u'\n')))
            ++p;
        lines.append(QString(start, p - start));
        if (p < end && *p == u'\r')
            ++p;
        if (p < end && *p == u'\n')
            ++p;
    }
    return lines;
}

QByteArray Encode(QStringView text, int codePage, bool byteOrderMark)
{
    switch (codePage) {
    case kCodePageUtf8: {
        QByteArray out = text.toUtf8();
        if (byteOrderMark)
            out.prepend("\xEF\xBB\xBF");
        return out;
    }
    case kCodePageUtf16LE:
    case kCodePageUtf16BE: {
        const bool bigEndian = codePage == kCodePageUtf16BE;
        const qsizetype mark = byteOrderMark ? 2 : 0;
        QByteArray out(mark + text.size() * 2, Qt::Uninitialized);
        if (byteOrderMark) {
            out[0] = bigEndian ? '\xFE' : '\xFF';
            out[1] = bigEndian ? '\xFF' : '\xFE';
        }
        if (bigEndian)
            qToBigEndian<char16_t>(text.utf16(), text.size(), out.data() + mark);
        else
            qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + mark);
        return out;
    }
    default:
        return EncodeWithIcu(text, codePage);
    }
}

int CodePageForEncodingName(QStringView encodingName)
{
    if (encodingName == u"Japanese")
        return kCodePageJapanese;
    if (encodingName == u"Hebrew")
        return kCodePageHebrew;
    // "UTF8" is the name the writer's encoding list uses; its header then says
    // UTF-8, so the bytes must be UTF-8 too.
    if (encodingName == u"Unicode" || encodingName == u"UTF8")
        return kCodePageUtf8;
    return kCodePageWestern;
}

bool ByteOrderMarkForEncodingName(QStringView encodingName)
{
    return CodePageForEncodingName(encodingName) == kCodePageUtf8;
}

QByteArray EncodeForEncodingName(QStringView text, QStringView encodingName)
{
    return Encode(text, CodePageForEncodingName(encodingName), ByteOrderMarkForEncodingName(encodingName));
}

QByteArray EncodeLines(const QStringList &lines, QStringView encodingName)
{
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString &line : lines) {
        text += line;
        text += u"\r\n";
    }
    return EncodeForEncodingName(text, encodingName);
}

} // namespace TextCodec
