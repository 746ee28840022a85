#pragma once
// Service mode: on while the text last taken from the password dialog matches the service
// password setting. The setting is kept as a salted, iterated SHA-256 digest (settings group
// "service", keys "salt" and "passwordHash"); with nothing stored, the digest of the default
// "731kzt" is used (computed at its first use). What is typed is kept only as its digest, never
// in the clear, and is compared afresh with the current setting at every use; an empty text,
// which can never be the password, is kept as no digest at all.

#include "ui/editor/Form4.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class FormConversion;
class QWidget;

// The service password setting.
class ServicePassword {
public:
    static constexpr const char* kDefault = "731kzt";

    struct Digest {
        QByteArray salt;
        QByteArray hash;
        bool operator==(const Digest& other) const {
            return salt == other.salt && hash == other.hash;
        }
    };

    // The digest of the setting: the stored one, or that of the default.
    static Digest current();
    // The digest of a text with the salt of the current setting.
    static Digest digestOf(const QString& text);
    // Stores a new password (with a fresh salt); an empty text restores the default.
    static void store(const QString& password);

    static QByteArray hash(const QByteArray& salt, const QString& text);
};

class ServiceMode : public QObject {
    Q_OBJECT
public:
    // `window` is the parent of the password dialog.
    ServiceMode(FormConversion& conversion, std::function<bool()> idle, QWidget* window,
                QObject* parent = nullptr);

    // IsServiceMode: ServicePasswordEntry equals ServicePassword.
    bool IsServiceMode() const;

    // Shift+Alt+J: shows Form4 modally while the link is idle.
    void openPasswordDialog();
    // The dialog while it is open (tests type into it).
    Form4* dialog() const { return dialog_; }

    // ServicePasswordEntry := text (kept as its digest).
    void takeEntry(const QString& text);

private:
    void enterPressed(const QString& text);

    FormConversion& conversion_;
    std::function<bool()> idle_;
    QWidget* window_;
    // Empty: the text taken was empty (never service mode).
    std::optional<ServicePassword::Digest> entry_;
    QPointer<Form4> dialog_;
};
