// qz4t-bare-window: the yardstick of the start-up benchmark, a bare Qt window of the main
// window's size (one label, 799 x 554) in a program of its own, linked to Qt Widgets only.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("A bare Qt window"));
    label.setWindowTitle(QStringLiteral("Bare"));
    label.resize(799, 554);
    label.show();
    return QApplication::exec();
}
