// A settings file of any content loads without a crash, and the store stays
// usable: what is written afterwards reads back, also after reloading the file.
#include "app/settings/settings_helper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so one temporary directory serves the whole run. Each input truncates and rewrites
    // the same file.
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/fuzz.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    TStorage store;
    store.AssignFile(path);
    // Every typed reader runs on keys the fuzzed file may hold in any form. Each must return
    // without crashing, and a list may not exceed 100000 items.
    for (const char *key : {"a", "main", "0", "payeemapping", "installed"}) {
        store.ReadString(key);
        store.ReadInteger(key, 0);
        store.ReadFloat(key, 0);
        store.ReadDate(key, 0);
        QStringList list;
        store.ReadStringList(key, list);
        if (list.size() > 100000)
            std::abort();
    }

    // The list item holds an equals sign. Reload rereads the file, so both values must survive
    // writing to disk and parsing back after whatever content the fuzzer left in the file.
    store.WriteString(QStringLiteral("fuzzkey"), QStringLiteral("value"));
    store.WriteStringList(QStringLiteral("fuzzlist"), {QStringLiteral("x=y"), QStringLiteral("z")});
    store.Reload();
    QStringList list;
    store.ReadStringList(QStringLiteral("fuzzlist"), list);
    if (store.ReadString(QStringLiteral("fuzzkey")) != QStringLiteral("value") ||
        list != QStringList({QStringLiteral("x=y"), QStringLiteral("z")}))
        std::abort();
    return 0;
}
