// The ".pixels" form of a picture, as the program's picture reading (platform/util Pictures) takes
// it from a resource: "RSPX", then the image's format, width, height, bytes per line, dots per metre
// across and down and a zero (32-bit, in this machine's byte order), then its scan lines. Written by
// the build's picture tools.
#pragma once

#include <QIODevice>
#include <QImage>

#include <cstdint>

inline void WritePixels(QIODevice& out, const QImage& image)
{
    const std::int32_t header[] = {std::int32_t(image.format()), image.width(), image.height(),
                                   std::int32_t(image.bytesPerLine()), image.dotsPerMeterX(),
                                   image.dotsPerMeterY(), 0};
    out.write("RSPX", 4);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int line = 0; line < image.height(); ++line)
        out.write(reinterpret_cast<const char*>(image.constScanLine(line)), image.bytesPerLine());
}
