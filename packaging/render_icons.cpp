// qz4t-render-icons: draws packaging/qz4t.svg as the PNG files the windows carry as their icon
// (packaging/icons/qz4t-SIZE.png), with Qt's SVG image plugin (libqt6svg6). The program loads
// those at start-up, where no SVG engine is needed. Run it after changing the drawing:
//
//   cmake --build build --target qz4t-render-icons
//   build/packaging/qz4t-render-icons packaging/qz4t.svg packaging/icons

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DRAWING.svg FOLDER\n", argv[0]);
        return 2;
    }
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QImageReader reader(QString::fromLocal8Bit(argv[1]));
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        const QString out =
            QStringLiteral("%1/qz4t-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (image.isNull() || !image.save(out, "PNG")) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}
