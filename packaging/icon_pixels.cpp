// qz4t-icon-pixels: the window icon's PNG files (packaging/icons) as decoded pixels in a C++
// header, built into the program, so that the icon is set at start without any image reader
// (which would look through the image-format plugins first). They are premultiplied, as Qt
// converts them for a pixmap: the pixmaps then use the program's own copy of them.
//
//   qz4t-icon-pixels OUT.h FILE.png...

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.h FILE.png...\n", argv[0]);
        return 2;
    }
    QByteArray out =
        "// Made by qz4t-icon-pixels from the window icon's PNG files; do not edit.\n"
        "#pragma once\n#include <cstdint>\n\n"
        "struct IconPixels {\n    int size;\n    // Premultiplied ARGB, as a pixmap holds it.\n"
        "    const std::uint32_t* premultipliedArgb;\n};\n\n";
    QByteArray table = "inline constexpr IconPixels kIconPixels[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const QImage image = QImage(QString::fromLocal8Bit(argv[i]))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "%s: not a square image\n", argv[i]);
            return 1;
        }
        const QByteArray name = "kIcon" + QByteArray::number(image.width());
        out += "inline constexpr std::uint32_t " + name + "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                out += ((x % 8) == 0 ? "\n    " : " ") + ("0x" + QByteArray::number(line[x], 16)) +
                       ",";
            }
        }
        out += "\n};\n";
        table += "    {" + QByteArray::number(image.width()) + ", " + name + "},\n";
    }
    out += "\n" + table + "};\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
