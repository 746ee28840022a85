#pragma once
// What the benchmark programs share: the main window with its boxes and beeps silenced, and its
// link exchanges run as a user runs them (a click, then the event loop sleeping until the link
// buttons come back; a polling wait would delay every tick).

#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/link/LinkController.h"
#include "ui/shell/Form1.h"
#include "ui/shell/MainWindow.h"

#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <optional>

// Beeps and boxes are not wanted here; a box would only come from a band mismatch.
class SilentUi : public UiServices {
public:
    void beep() override {}
    Answer messageBox(const QString&, const QString&, Icon, Buttons, Answer answer) override {
        return answer;
    }
    std::optional<QString> openFileName(const QString&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&) override { return std::nullopt; }
    bool openUrl(const QUrl&) override { return false; }
};

// Runs one exchange of the window at a time.
class WindowExchanges : public QObject {
public:
    enum class Outcome { Succeeded, Failed, Stuck };

    explicit WindowExchanges(MainWindow& window) : form_(*window), link_(window.engine()) {
        Form1& form = *window;
        const TabButtons basic = form.tabButtons(BasicTab);
        const TabButtons advanced = form.tabButtons(AdvancedTab);
        for (QPushButton* button : {basic.read, advanced.read, basic.write, advanced.write}) {
            button->installEventFilter(this);
        }
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, &loop_, &QEventLoop::quit);
    }

    LinkEngine& engine() { return link_; }

    // Clicks `button` and waits (30 s at most) for the link to be idle again: Succeeded when the
    // status line then shows `success`, Failed when it shows something else (message()), Stuck
    // when the link never came back.
    Outcome run(QPushButton* button, const QString& success) {
        button->click();
        deadline_.start(30000);
        if (!over()) {
            loop_.exec();
        }
        deadline_.stop();
        if (!over()) {
            return Outcome::Stuck;
        }
        return message() == success ? Outcome::Succeeded : Outcome::Failed;
    }

    QString message() const { return form_.statusLine().errMsg1(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && over()) {
            loop_.quit();
        }
        return false;
    }

private:
    bool over() const { return link_.idle(); }

    Form1& form_;
    LinkEngine& link_;
    QEventLoop loop_;
    QTimer deadline_;
};
