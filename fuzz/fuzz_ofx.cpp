// Any bytes read as an OFX file: no crash, every transaction read is reported,
// and no account is left without transactions.
#include "formats/ofx/OFXParser.h"
#include "platform/TextCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = TextCodec::SplitLines(TextCodec::Decode(bytes));
    qint32 reported = 0;
    int lastMode = -1;
    const qint32 n = TOFXParser::ParseStrings(
        lines, QStringLiteral("fuzz.ofx"),
        [&lastMode](int mode, int) {
            lastMode = mode;
            return true;
        },
        [&reported](TParsedTransaction *t) {
            ++reported;
            if (!t->Account() || t->Row() < 1)
                std::abort();
        });
    if (n != reported || lastMode != 2)
        std::abort();
    for (const TParsedAccount *account : TAccountRegistry::Accounts())
        if (!account->HasTransactions())
            std::abort();
    TAccountRegistry::DestroyAll();
    TSecurityRegistry::Clear();
    return 0;
}
