#include "platform/AppIdentity.h"

#include "platform/Folders.h"
#include "platform/TextCodec.h"

#include "Version.h"

#include <QFile>

#include <optional>

namespace {

// Only the first line matters; a huge file is not read whole.
constexpr qint64 kMaxOriginFileBytes = 1024 * 1024;
constexpr qsizetype kMaxOriginTagLength = 50;

// One array in the program's read-only data, so its bytes stand together in the
// executable. The random part keeps any other file from holding them by chance.
constexpr char kProgramMarker[] = "Vantorel program identity 7c2e91d4-5f0a-4b63-a8de-193fb6c0e52a";

std::optional<QString> &CachedVersionText()
{
    static std::optional<QString> text;
    return text;
}

} // namespace

QString AppIdentity::InternalName()
{
    return QStringLiteral("Vantorel");
}

QString AppIdentity::FileVersion()
{
    return QStringLiteral(VANTOREL_VERSION);
}

QByteArrayView AppIdentity::ProgramMarker()
{
    return QByteArrayView(kProgramMarker, sizeof kProgramMarker - 1);
}

QString AppIdentity::OriginFilePath()
{
    const QString folder = Folders::Program();
    return folder.isEmpty() ? QString()
                            : Folders::WithTrailingSeparator(folder) + QStringLiteral("origin.txt");
}

QString AppIdentity::OriginTag()
{
    const QString path = OriginFilePath();
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = TextCodec::SplitLines(TextCodec::Decode(file.read(kMaxOriginFileBytes)));
    if (lines.isEmpty())
        return QString();
    return lines.front().left(kMaxOriginTagLength).trimmed();
}

QString AppIdentity::VersionText()
{
    auto &cached = CachedVersionText();
    if (!cached) {
        const QString tag = OriginTag();
        cached = tag.isEmpty() ? FileVersion() : FileVersion() + u'-' + tag;
    }
    return *cached;
}

QString AppIdentity::Caption()
{
    return InternalName() + QStringLiteral(" (") + VersionText() + u')';
}

void AppIdentity::Reset()
{
    CachedVersionText().reset();
}

QString GetAppVersionText()
{
    return AppIdentity::VersionText();
}
