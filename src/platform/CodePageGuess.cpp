#include "platform/CodePageGuess.h"

#include "platform/TextCodec.h"

#include <QChar>

#include <unicode/ucsdet.h>

#include <array>
#include <cstring>
#include <memory>

namespace CodePageGuess {

namespace {

using Table = std::array<char16_t, 256>;

Table MakeTable(int codePage)
{
    Table t{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString s = TextCodec::DecodeCodePage(QByteArrayView(&byte, 1), codePage);
        t[static_cast<size_t>(b)] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
    }
    return t;
}

const Table &TableOf(int codePage)
{
    static const Table western = MakeTable(TextCodec::kCodePageWestern);
    static const Table central = MakeTable(TextCodec::kCodePageCentralEuropean);
    static const Table cyrillic = MakeTable(TextCodec::kCodePageCyrillic);
    return codePage == TextCodec::kCodePageCentralEuropean ? central
           : codePage == TextCodec::kCodePageCyrillic      ? cyrillic
                                                           : western;
}

bool IsLetter(char16_t c)
{
    return QChar::isLetter(c);
}

bool IsLower(char16_t c)
{
    return QChar::isLower(c);
}

bool IsCyrillicLetter(char16_t c)
{
    return c >= 0x0400 && c <= 0x04FF && IsLetter(c);
}

// The letters Windows-1250 has and Latin-1 lacks (Ł, ą, ś, č, ř, ő, ...).
bool IsCentralEuropeanLetter(char16_t c)
{
    return c >= 0x0100 && c <= 0x017F && IsLetter(c);
}

bool IsAsciiLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// What the bytes of 0x80 and more of a sample say under each candidate code page.
struct Evidence
{
    qsizetype High = 0;
    // Windows-1251: Cyrillic letters; those next to another Cyrillic letter (a
    // Cyrillic word is a run of high bytes); those next to an ASCII letter (an
    // accented letter of a Western word is that, nearly always).
    qsizetype Cyrillic = 0;
    qsizetype CyrillicInRuns = 0;
    qsizetype CyrillicByLatin = 0;
    // Windows-1250: letters; Central European letters among them; bytes that are
    // a letter inside a word in 1250 and no letter in 1252 ("£ódź", "zap³aci³"), and
    // the other way round ("ÿ" inside a word).
    qsizetype Letters1250 = 0;
    qsizetype CentralEuropean = 0;
    qsizetype LetterOnlyIn1250 = 0;
    qsizetype LetterOnlyIn1252 = 0;
};

Evidence Gather(QByteArrayView sample)
{
    const Table &western = TableOf(TextCodec::kCodePageWestern);
    const Table &central = TableOf(TextCodec::kCodePageCentralEuropean);
    const Table &cyrillic = TableOf(TextCodec::kCodePageCyrillic);
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    const qsizetype n = sample.size();
    // The character of the byte at k in a code page; a space outside the sample.
    auto at = [&](const Table &t, qsizetype k) -> char16_t { return k < 0 || k >= n ? u' ' : t[p[k]]; };
    Evidence e;
    for (qsizetype k = 0; k < n; ++k) {
        if (p[k] < 0x80)
            continue;
        ++e.High;
        const char16_t cyr = cyrillic[p[k]];
        if (IsCyrillicLetter(cyr)) {
            ++e.Cyrillic;
            if (IsCyrillicLetter(at(cyrillic, k - 1)) || IsCyrillicLetter(at(cyrillic, k + 1)))
                ++e.CyrillicInRuns;
            if ((k > 0 && IsAsciiLetter(p[k - 1])) || (k + 1 < n && IsAsciiLetter(p[k + 1])))
                ++e.CyrillicByLatin;
        }
        const char16_t ce = central[p[k]];
        const char16_t we = western[p[k]];
        if (IsLetter(ce)) {
            ++e.Letters1250;
            if (IsCentralEuropeanLetter(ce))
                ++e.CentralEuropean;
            // Inside a word: before a small letter, or between a small letter and
            // another letter. A "¿" before a capital or a "m³" at a word's end is
            // not taken for a letter.
            const bool inWord = IsLower(at(central, k + 1)) ||
                                (IsLower(at(central, k - 1)) && IsLetter(at(central, k + 1)));
            if (!IsLetter(we) && inWord)
                ++e.LetterOnlyIn1250;
        } else if (IsLetter(we) && (IsLetter(at(western, k - 1)) || IsLetter(at(western, k + 1)))) {
            ++e.LetterOnlyIn1252;
        }
    }
    return e;
}

struct DetectorDeleter
{
    void operator()(UCharsetDetector *d) const { ucsdet_close(d); }
};

// ICU's confidence in the Central European, Cyrillic and Western code pages.
struct Confidence
{
    int Central = 0;
    int Cyrillic = 0;
    int Western = 0;
};

Confidence Detect(QByteArrayView sample)
{
    Confidence c;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorDeleter> detector(ucsdet_open(&err));
    if (U_FAILURE(err))
        return c;
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &err);
    int32_t found = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &found, &err);
    if (U_FAILURE(err) || !matches)
        return c;
    for (int32_t i = 0; i < found; ++i) {
        UErrorCode e = U_ZERO_ERROR;
        const char *name = ucsdet_getName(matches[i], &e);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &e);
        if (U_FAILURE(e) || !name)
            continue;
        auto is = [name](const char *other) { return std::strcmp(name, other) == 0; };
        // ICU names ISO-8859-2 where the text has no byte of 0x80 to 0x9F; the
        // letters are then where Windows-1250 has them too, save a few.
        if (is("windows-1250") || is("ISO-8859-2"))
            c.Central = qMax(c.Central, confidence);
        else if (is("windows-1251"))
            c.Cyrillic = qMax(c.Cyrillic, confidence);
        else if (is("windows-1252") || is("ISO-8859-1"))
            c.Western = qMax(c.Western, confidence);
    }
    return c;
}

} // namespace

int Utf16WithoutMark(QByteArrayView sample)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    const qsizetype units = sample.size() / 2;
    if (units < kUtf16MinCharacters)
        return 0;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype k = 0; k < units; ++k) {
        evenZeros += p[2 * k] == 0;
        oddZeros += p[2 * k + 1] == 0;
    }
    auto share = [units](qsizetype count, int percent) { return count * 100 >= units * percent; };
    const auto fits = [&](qsizetype highZeros, qsizetype lowZeros) {
        return share(highZeros, kUtf16ZeroHighPercent) && lowZeros * 100 <= units * kUtf16ZeroLowPercent;
    };
    if (fits(oddZeros, evenZeros))
        return TextCodec::kCodePageUtf16LE;
    if (fits(evenZeros, oddZeros))
        return TextCodec::kCodePageUtf16BE;
    return 0;
}

// A code page other than Windows-1252 must be shown twice over: its letters must
// be where the text has its high bytes (Cyrillic words, Central European letters),
// and either those letters tell it on their own or ICU's detector, which reads
// the text's letter pairs, is confident of it. The detector alone is not enough:
// on a short text it names a code page for a few umlauts, and it misses a short
// Cyrillic line altogether.
int SingleByte(QByteArrayView sample)
{
    const Evidence e = Gather(sample);
    if (e.High == 0)
        return TextCodec::kCodePageWestern;
    std::optional<Confidence> confidence;
    auto detected = [&]() -> const Confidence & {
        if (!confidence)
            confidence = Detect(sample);
        return *confidence;
    };

    // Windows-1251 decodes every byte from 0xC0 on to a Cyrillic letter, accented
    // Western letters included; what tells them apart is that a Cyrillic word is
    // Cyrillic throughout, while an accented letter sits between ASCII ones.
    const bool cyrillicLetters = e.Cyrillic * 10 >= e.High * 8 && e.CyrillicByLatin * 10 <= e.Cyrillic;
    if (cyrillicLetters) {
        const bool words = e.Cyrillic >= 4 && e.CyrillicInRuns * 10 >= e.Cyrillic * 8;
        if (words || (detected().Cyrillic >= kDetectorConfidence && detected().Cyrillic > detected().Western))
            return TextCodec::kCodePageCyrillic;
    }

    // Most Central European letters are Western letters too (Ś is Œ, ę is ê); the
    // others (Ł, ą, ł, ż) are no letter in Windows-1252 (£, ¹, ³, ¿), and make
    // about half the accented letters of Polish.
    const bool centralLetters = e.CentralEuropean > 0 && e.CentralEuropean * 5 >= e.Letters1250 &&
                                e.LetterOnlyIn1252 * 20 <= e.High;
    if (centralLetters) {
        const bool alone = e.LetterOnlyIn1250 > 0 && e.LetterOnlyIn1250 * 10 >= e.High;
        if (alone || (detected().Central >= kDetectorConfidence && detected().Central > detected().Western))
            return TextCodec::kCodePageCentralEuropean;
    }
    return TextCodec::kCodePageWestern;
}

} // namespace CodePageGuess
