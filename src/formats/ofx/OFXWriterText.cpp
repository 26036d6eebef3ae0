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
        // Letters that carry no accent to drop but have a plain spelling, and
        // punctuation that has a plain counterpart; then compatibility
        // decomposition splits accented letters (and ligatures, full-width forms)
        // into a base letter and marks, and the marks are dropped.
        QString mapped;
        mapped.reserve(s.size());
        for (QChar c : s) {
            switch (c.unicode()) {
            case 0x00DF:
                mapped += QLatin1String("ss");
                break;
            case 0x00E6:
                mapped += QLatin1String("ae");
                break;
            case 0x00C6:
                mapped += QLatin1String("AE");
                break;
            case 0x0153:
                mapped += QLatin1String("oe");
                break;
            case 0x0152:
                mapped += QLatin1String("OE");
                break;
            case 0x00F8:
                mapped += QLatin1Char('o');
                break;
            case 0x00D8:
                mapped += QLatin1Char('O');
                break;
            case 0x0111:
            case 0x00F0:
                mapped += QLatin1Char('d');
                break;
            case 0x0110:
            case 0x00D0:
                mapped += QLatin1Char('D');
                break;
            case 0x0142:
                mapped += QLatin1Char('l');
                break;
            case 0x0141:
                mapped += QLatin1Char('L');
                break;
            case 0x00FE:
                mapped += QLatin1String("th");
                break;
            case 0x00DE:
                mapped += QLatin1String("TH");
                break;
            case 0x0131:
                mapped += QLatin1Char('i');
                break;
            case 0x2018:
            case 0x2019:
            case 0x201A:
            case 0x2032:
                mapped += QLatin1Char('\'');
                break;
            case 0x201C:
            case 0x201D:
            case 0x201E:
            case 0x2033:
                mapped += QLatin1Char('"');
                break;
            case 0x2010:
            case 0x2011:
            case 0x2012:
            case 0x2013:
            case 0x2014:
            case 0x2212:
                mapped += QLatin1Char('-');
                break;
            case 0x00A0:
            case 0x202F:
                mapped += QLatin1Char(' ');
                break;
            default:
                mapped += c;
            }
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
        } else if (c.isSpace()) {
            out += QLatin1Char(' ');
        } else {
            out += QLatin1Char('?');
        }
    }
    return out;
}
