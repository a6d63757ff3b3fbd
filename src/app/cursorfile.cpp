#include "app/cursorfile.h"

#include "ground/error.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace padwell
{

namespace
{

// Windows reports an unreadable picture file with this number.
constexpr int InvalidPicture = 481;

struct HotSpot {
    int x = -1;
    int y = -1;
};

// A cursor file is an icon directory of type 2. Its first entry keeps the hot spot
// where an icon keeps colour planes and bit count:
//   offset 0  reserved (0)   2  type (1 icon, 2 cursor)   4  image count
//   offset 6  first entry: width, height, colours, reserved, hot spot x (16 bit),
//             hot spot y (16 bit), data size (32 bit), data offset (32 bit)
HotSpot readHotSpot(const QByteArray& header)
{
    if (header.size() < 14)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    if (qFromLittleEndian<quint16>(bytes + 2) != 2)
        return {};
    return {qFromLittleEndian<quint16>(bytes + 10), qFromLittleEndian<quint16>(bytes + 12)};
}

} // namespace

QCursor LoadCursorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(InvalidPicture, QStringLiteral("Invalid picture"), path);
    const HotSpot hotSpot = readHotSpot(file.peek(14));

    // The ICO reader takes cursor files too; the format is named because the
    // extension ".cur" alone does not pick it.
    QImageReader reader(&file, "ico");
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(InvalidPicture, QStringLiteral("Invalid picture"),
                    path + QStringLiteral(": ") + reader.errorString());
    return QCursor(QPixmap::fromImage(image), hotSpot.x, hotSpot.y);
}

} // namespace padwell
