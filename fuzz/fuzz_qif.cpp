// Any bytes read as a QIF file: no crash, no leak of empty accounts, and every
// finished transaction reported exactly once.
#include "formats/qif/QIFParser.h"
#include "platform/TextCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = TextCodec::SplitLines(TextCodec::Decode(bytes));
    qint32 reported = 0;
    int lastMode = -1;
    // The counter is shared by both transaction callbacks, so together they must report rows 1, 2,
    // 3 and so on, in order. A transaction reported twice or skipped breaks the sequence. Each
    // category that arrives is deleted.
    const qint32 n = TQIFParser::ParseStrings(
        lines, QStringLiteral("fuzz.qif"),
        [&lastMode](int mode, int) {
            lastMode = mode;
            return true;
        },
        [&reported](TParsedTransaction *t) {
            if (t->Row() != ++reported)
                std::abort();
        },
        [](TParsedCategory *c) { delete c; },
        [&reported](TParsedTransaction *t) {
            if (t->Row() != ++reported)
                std::abort();
        },
        nullptr, QString(), QString());
    // The parse's count must equal the number of transactions reported, and the last progress call
    // must carry mode 2.
    if (n != reported || lastMode != 2)
        std::abort();
    for (const TParsedAccount *account : TAccountRegistry::Accounts())
        if (!account->HasTransactions())
            std::abort();
    // The registries are process-wide, so they are emptied for the next input's account check.
    TAccountRegistry::DestroyAll();
    TSecurityRegistry::Clear();
    return 0;
}
