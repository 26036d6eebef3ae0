// The text clean-up of the OFX writer: markup left in a bank's text, and the
// reduction to ASCII for a Western code page.

#include "formats/ofx/OFXWriterDetail.h"

namespace OFXWriterDetail {

QString CleanText(QString s)
{
    if (!HasAngleBracket(s))
        return s;
    s.remove(QLatin1String("<br>"), Qt::CaseInsensitive);
    s.remove(QLatin1Char('>'));
    s.remove(QLatin1Char('<'));
    return s;
}

} // namespace OFXWriterDetail

using namespace OFXWriterDetail;

namespace {

// The ASCII spelling of a character that compatibility decomposition leaves
// without one or gives a worse one (a double prime would become two primes);
// null when there is none. Invisible characters have an empty spelling. No
// spelling uses an angle bracket: the writer removes those from names and
// memos, so guillemets become double quotes.
const char *AsciiFormOf(char16_t u)
{
    switch (u) {
    // Letters without an accent to drop.
    case 0x00DF:
        return "ss";
    case 0x1E9E:
        return "SS";
    case 0x00E6:
        return "ae";
    case 0x00C6:
        return "AE";
    case 0x0153:
        return "oe";
    case 0x0152:
        return "OE";
    case 0x00F8:
        return "o";
    case 0x00D8:
        return "O";
    case 0x0111:
    case 0x00F0:
        return "d";
    case 0x0110:
    case 0x00D0:
        return "D";
    case 0x0142:
        return "l";
    case 0x0141:
        return "L";
    case 0x00FE:
        return "th";
    case 0x00DE:
        return "TH";
    case 0x0131:
        return "i";
    // Quotes, primes and the acute accent typed as an apostrophe.
    case 0x00B4:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x2039:
    case 0x203A:
        return "'";
    case 0x00AB:
    case 0x00BB:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
        return "\"";
    // Hyphens, dashes and the minus sign.
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return "-";
    case 0x2026:
        return "...";
    // Spaces that decomposition keeps as they are.
    case 0x00A0:
    case 0x202F:
        return " ";
    // Soft hyphen, zero-width characters, word joiner, byte-order mark.
    case 0x00AD:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
        return "";
    // Signs.
    case 0x20AC:
        return "EUR";
    case 0x00A3:
        return "GBP";
    case 0x00A5:
        return "JPY";
    case 0x00D7:
        return "x";
    case 0x00F7:
    case 0x2044:
        return "/";
    case 0x00B1:
        return "+/-";
    case 0x00A9:
        return "(C)";
    case 0x00AE:
        return "(R)";
    case 0x2122:
        return "TM";
    case 0x2022:
        return "*";
    default:
        return nullptr;
    }
}

} // namespace

QString TOFXParser::NormalizeASCII(const QString &s)
{
    if (!State().western)
        return s;

    // Most text is plain ASCII with no control character: nothing to change.
    bool ascii = true;
    bool plain = true;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 128) {
            ascii = false;
            plain = false;
            break;
        }
        if (u < 32)
            plain = false;
    }
    if (plain)
        return s;
    QString work = s;
    if (!ascii) {
        // Characters with a plain spelling of their own go first; compatibility
        // decomposition then splits accented letters (and ligatures, full-width
        // forms, vulgar fractions) into a base character and marks, and the
        // marks are dropped.
        QString mapped;
        mapped.reserve(s.size());
        for (const QChar c : s) {
            if (const char *form = AsciiFormOf(c.unicode()))
                mapped += QLatin1String(form);
            else
                mapped += c;
        }
        work = mapped.normalized(QString::NormalizationForm_KD);
    }

    QString out;
    out.reserve(work.size());
    const qsizetype n = work.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = work.at(i);
        const char16_t u = c.unicode();
        if (u < 32) {
            out += QLatin1Char(' ');
        } else if (u < 128) {
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < n && work.at(i + 1).isLowSurrogate()) {
            // One character outside the basic plane, one question mark.
            out += QLatin1Char('?');
            ++i;
        } else if (c.isMark()) {
            continue;
        } else if (const char *form = AsciiFormOf(u)) {
            // What the decomposition made: the fraction slash of "1/2".
            out += QLatin1String(form);
        } else if (c.isSpace()) {
            out += QLatin1Char(' ');
        } else {
            out += QLatin1Char('?');
        }
    }
    return out;
}
