#pragma once
// The few things the utility asks of the desktop besides its own windows: the beep, modal
// message boxes, the file dialog and starting the browser. Tests replace this interface to
// count beeps and to answer boxes and dialogs.

#include <QFileDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

class UiServices {
public:
    enum class Icon { None, Critical, Information };
    // RestoreDiscard: "Restore" answers Yes, "Discard" No.
    enum class Buttons { Ok, YesNo, RestoreDiscard };
    enum class Answer { Ok, Yes, No };

    virtual ~UiServices() = default;

    virtual void beep() = 0;

    // A modal message box; `defaultAnswer` is the button that Enter presses.
    virtual Answer messageBox(const QString& text, const QString& title, Icon icon = Icon::None,
                              Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok) = 0;

    // The open and save dialogs, listing the files that match `pattern` ("*.rmn"), which also
    // stands in their file-name box. They start in the folder of the file last chosen in either
    // (the setting files/folder) and hand back the chosen path, or nothing when the user
    // cancels. A pattern typed as the name lists the files it matches instead.
    virtual std::optional<QString> openFileName(const QString& pattern) = 0;
    virtual std::optional<QString> saveFileName(const QString& pattern) = 0;
    // The open dialog with a title of its own (for a command other than File > Open).
    virtual std::optional<QString> openFileNameTitled(const QString& pattern,
                                                      const QString& title) {
        (void)title;
        return openFileName(pattern);
    }

    // Opens an address in the user's browser; false when no browser could be started.
    virtual bool openUrl(const QUrl& url) = 0;
    // The same, for a caller that tells the user when it fails: false when nothing could be
    // started at once; `failedLater` runs when the desktop's opener starts but then reports
    // that it could not show the address (no browser for it, for one).
    virtual bool openUrlReporting(const QUrl& url, std::function<void()> failedLater) {
        (void)failedLater;
        return openUrl(url);
    }
};

// The real thing, on Qt's widgets.
class QtUiServices : public UiServices {
public:
    explicit QtUiServices(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void beep() override;
    Answer messageBox(const QString& text, const QString& title, Icon icon, Buttons buttons,
                      Answer defaultAnswer) override;
    std::optional<QString> openFileName(const QString& pattern) override;
    std::optional<QString> saveFileName(const QString& pattern) override;
    std::optional<QString> openFileNameTitled(const QString& pattern,
                                              const QString& title) override;
    bool openUrl(const QUrl& url) override;
    bool openUrlReporting(const QUrl& url, std::function<void()> failedLater) override;

private:
    QWidget* parent_;
};

// The box and the dialogs QtUiServices runs, made and set up as it shows them (tests walk them
// without running them).
QMessageBox* CreateMessageBox(QWidget* parent, const QString& text, const QString& title,
                              UiServices::Icon icon, UiServices::Buttons buttons,
                              UiServices::Answer defaultAnswer);
QFileDialog* CreateFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                              const QString& pattern);

// The name a file that is not a configuration (a sheet, a list) is exported to: the save
// dialog for `pattern` ("*.pdf"), `extension` (".pdf") added to a name typed without one, and
// the overwrite question of Save As for a file that is there already (No asks for another
// name). Nothing when the user cancels.
std::optional<QString> ChooseExportName(UiServices& ui, const QString& pattern,
                                        const QString& extension);
