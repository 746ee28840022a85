#pragma once
// A UiServices that counts beeps, records message boxes and answers them and the file
// dialogs from scripted queues.

#include "ui/base/UiServices.h"

#include <QDir>
#include <QList>
#include <QQueue>
#include <QString>

struct RecordedBox {
    QString text;
    QString title;
    UiServices::Icon icon;
    UiServices::Buttons buttons;
    UiServices::Answer defaultAnswer;
};

class FakeUi : public UiServices {
public:
    int beeps = 0;
    QList<RecordedBox> boxes;
    QQueue<UiServices::Answer> answers;         // taken by Yes/No boxes; No when empty
    QQueue<std::optional<QString>> openAnswers; // nothing queued: the dialog is cancelled
    QQueue<std::optional<QString>> saveAnswers;
    QList<QString> openPatterns;
    QList<QString> savePatterns;
    QList<QUrl> openedUrls;
    bool browserWorks = true;

    void beep() override { ++beeps; }

    Answer messageBox(const QString& text, const QString& title, Icon icon, Buttons buttons,
                      Answer defaultAnswer) override {
        boxes.append({text, title, icon, buttons, defaultAnswer});
        if (buttons == Buttons::Ok) {
            return Answer::Ok;
        }
        return answers.isEmpty() ? Answer::No : answers.dequeue();
    }

    std::optional<QString> openFileName(const QString& pattern) override {
        openPatterns.append(pattern);
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
    }

    QList<QString> openTitles; // the titles of the open dialogs that have one
    std::optional<QString> openFileNameTitled(const QString& pattern,
                                              const QString& title) override {
        openTitles.append(title);
        return openFileName(pattern);
    }

    std::optional<QString> saveFileName(const QString& pattern) override {
        savePatterns.append(pattern);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }

    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return browserWorks;
    }

    // The opener's late report of the last reporting call (a test runs it as the opener would).
    std::function<void()> lateFailure;
    bool openUrlReporting(const QUrl& url, std::function<void()> failedLater) override {
        lateFailure = std::move(failedLater);
        return openUrl(url);
    }

    void reset() {
        beeps = 0;
        boxes.clear();
    }
};

// The text of the box that tells why a file could not be read: the file named, then the
// system's description, which is also the box's title.
inline QString FileFailureText(const QString& path, const QString& description) {
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QStringLiteral("\": ") + description;
}
