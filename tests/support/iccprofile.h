#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <cmath>

/**
 * ICC display profiles written byte by byte, as cameras, editors and scanners write them: the
 * curves as tables, or a grey profile with its one curve, which QColorSpace cannot make.
 */
namespace IccProfile {

inline void appendBigEndian(QByteArray &data, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    data.append(bytes, 4);
}

inline void appendFixed(QByteArray &data, double value)
{
    appendBigEndian(data, quint32(qint32(std::lround(value * 65536))));
}

inline QByteArray xyzTag(double x, double y, double z)
{
    QByteArray tag("XYZ \0\0\0\0", 8);
    appendFixed(tag, x);
    appendFixed(tag, y);
    appendFixed(tag, z);
    return tag;
}

/** A curve of 1024 entries: sRGB's with \a gamma 0, otherwise that power. */
inline QByteArray curveTag(double gamma)
{
    QByteArray tag("curv\0\0\0\0", 8);
    const int entries = 1024;
    appendBigEndian(tag, entries);
    for (int i = 0; i < entries; ++i) {
        const double v = double(i) / (entries - 1);
        double linear = std::pow(v, gamma);
        if (gamma <= 0)
            linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        char bytes[2];
        qToBigEndian(quint16(std::lround(linear * 65535)), bytes);
        tag.append(bytes, 2);
    }
    return tag;
}

inline QByteArray descriptionTag()
{
    QByteArray tag("desc\0\0\0\0", 8);
    appendBigEndian(tag, 5);
    tag.append("test", 5);
    // No Unicode and no Macintosh description.
    appendBigEndian(tag, 0);
    appendBigEndian(tag, 0);
    tag.append(QByteArray(2 + 1 + 67, '\0'));
    return tag;
}

inline QByteArray profile(const QByteArray &colourSpace,
                          const QList<QPair<QByteArray, QByteArray>> &tags)
{
    const double d50[] = {0.9642, 1.0, 0.8249};
    QByteArray header;
    appendBigEndian(header, 0); // the size, filled in last
    appendBigEndian(header, 0);
    appendBigEndian(header, 0x02100000); // version 2.1
    header.append("mntr");
    header.append(colourSpace);
    header.append("XYZ ");
    header.append(QByteArray(12, '\0'));
    header.append("acsp");
    header.append(QByteArray(4 + 4 + 4 + 4 + 8 + 4, '\0'));
    for (const double v : d50)
        appendFixed(header, v);
    header.append(QByteArray(4 + 16 + 28, '\0'));

    QByteArray table;
    QByteArray data;
    const quint32 firstOffset = quint32(header.size() + 4 + 12 * tags.size());
    for (QPair<QByteArray, QByteArray> tag : tags) {
        while (tag.second.size() % 4 != 0)
            tag.second.append('\0');
        table.append(tag.first);
        appendBigEndian(table, firstOffset + quint32(data.size()));
        appendBigEndian(table, quint32(tag.second.size()));
        data.append(tag.second);
    }
    QByteArray all = header;
    appendBigEndian(all, quint32(tags.size()));
    all += table + data;
    qToBigEndian(quint32(all.size()), all.data());
    return all;
}

/** sRGB with its three curves as tables, as most embedded sRGB profiles are. */
inline QByteArray srgbAsTables()
{
    const QByteArray curve = curveTag(0);
    return profile("RGB ",
                   {{"desc", descriptionTag()},
                    {"wtpt", xyzTag(0.9642, 1.0, 0.8249)},
                    {"rXYZ", xyzTag(0.4361, 0.2225, 0.0139)},
                    {"gXYZ", xyzTag(0.3851, 0.7169, 0.0971)},
                    {"bXYZ", xyzTag(0.1431, 0.0606, 0.7141)},
                    {"rTRC", curve},
                    {"gTRC", curve},
                    {"bTRC", curve}});
}

/** A grey profile whose one curve is \a gamma (0: sRGB's curve). */
inline QByteArray grey(double gamma)
{
    return profile("GRAY",
                   {{"desc", descriptionTag()},
                    {"wtpt", xyzTag(0.9642, 1.0, 0.8249)},
                    {"kTRC", curveTag(gamma)}});
}

} // namespace IccProfile
