#pragma once
// Remote mode, where the eye goes before pressing Read or Write: a label beside the link
// buttons of both grid tabs, shown only while remote mode is on. After each remote exchange it
// tells which distant modem (system code, digipeaters, target) the exchange reached, or that it
// did not reach it. A screen reader hears the same text, as the label's name.

#include <QObject>
#include <QString>

#include <array>

class LinkEngine;
class ModeActions;
class QLabel;
class QPushButton;
struct LinkTransfer;

class RemoteIndicator : public QObject {
    Q_OBJECT
public:
    // The two labels are made here; whoever lays out the window places them (`labels()`).
    // `buttons` (Read and Write of both tabs) also tell a screen reader the label's text, before
    // their own description, while remote mode is on.
    RemoteIndicator(ModeActions& mode, LinkEngine& engine, std::array<QPushButton*, 4> buttons,
                    QObject* parent = nullptr);

    const std::array<QLabel*, 2>& labels() const { return labels_; }
    QString text() const { return text_; }

    // The label of a remote exchange that ended with `transfer`: "REMOTE MODE", then on a line
    // of its own "Read from system 5, target 20" (the outcome added when it is not complete).
    static QString TransferText(const LinkTransfer& transfer);
    static constexpr const char* kRemoteModeText = "REMOTE MODE";

private:
    void follow(bool remote);
    void show(const QString& text);

    ModeActions& mode_;
    std::array<QLabel*, 2> labels_{};
    std::array<QPushButton*, 4> buttons_{};
    std::array<QString, 4> ownDescriptions_;
    QString text_;
};
