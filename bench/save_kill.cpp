// qz4t-save-kill: the application's Save, over and over, for save_kill_benchmark.sh to kill at
// random moments. The main window takes one of two configurations into its grid in turn and
// saves it to the target file with ConfigFiles::SaveConfigFile, as File > Save does. Before
// the first save, the two lines a whole file can hold are written beside the target as
// <target>.one and <target>.two, for the script to compare against.

#include "ui/base/ChannelGrid.h"
#include "ui/base/UiServices.h"
#include "ui/files/ConfigFiles.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <cstdio>

namespace {

class SilentUi : public UiServices {
public:
    int boxes = 0;
    void beep() override {}
    Answer messageBox(const QString& text, const QString&, Icon, Buttons, Answer answer) override {
        ++boxes;
        std::fprintf(stderr, "qz4t-save-kill: %s\n", qPrintable(text));
        return answer;
    }
    std::optional<QString> openFileName(const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&) override { return std::nullopt; }
    bool openUrl(const QUrl&) override { return false; }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("qz4t"));
    QApplication::setApplicationName(QStringLiteral("qz4t"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qz4t-save-kill <target.rmn>\n");
        return 2;
    }
    const QString target = args[1];
    SilentUi ui;
    MainWindow form = CreateMainWindow(ui);
    ConfigFiles& files = form.configFiles();
    files.setCurrentFileName(target);
    const QString texts[2] = {QStringLiteral("11"), QStringLiteral("22")};

    // The two whole files, once.
    if (!QFile::exists(target + QStringLiteral(".two"))) {
        for (int k = 0; k < 2; ++k) {
            form->grid().SysCode[0]->setText(texts[k]);
            if (!files.SaveConfigFile()) {
                return 1;
            }
            QFile::remove(target + (k == 0 ? QStringLiteral(".one") : QStringLiteral(".two")));
            QFile::copy(target,
                        target + (k == 0 ? QStringLiteral(".one") : QStringLiteral(".two")));
        }
    }
    for (long n = 0;; ++n) {
        form->grid().SysCode[0]->setText(texts[n % 2]);
        if (!files.SaveConfigFile() || ui.boxes > 0) {
            return 1;
        }
        if (n == 0) {
            std::printf("saving\n"); // after the first save: a leftover is gone by now
            std::fflush(stdout);
        }
    }
}
