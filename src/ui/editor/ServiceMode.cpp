#include "ui/editor/ServiceMode.h"

#include "link/files/SettingsFiles.h"
#include "ui/base/FormConversion.h"
#include "ui/editor/Form4.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>

namespace {

// Part of the stored format: with another count, digests already in the settings would match no
// text.
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
const QString kGroup = QStringLiteral("service");
const QString kSaltKey = QStringLiteral("salt");
const QString kHashKey = QStringLiteral("passwordHash");

QByteArray defaultSalt() {
    return QByteArrayLiteral("qz4t.service.default");
}

// QSettings cannot be copied; the returned temporary is built directly in the caller's variable.
QSettings settings() {
    return QSettings(QStringLiteral("qz4t"), QStringLiteral("qz4t"));
}

} // namespace

QByteArray ServicePassword::hash(const QByteArray& salt, const QString& text) {
    const QByteArray secret = salt + text.toUtf8();
    QByteArray digest = QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
    // The digest above is round one, so the count starts at 1 and 10000 rounds are run in all.
    // Each round mixes the salted text in again.
    for (int i = 1; i < kIterations; ++i) {
        digest = QCryptographicHash::hash(digest + secret, QCryptographicHash::Sha256);
    }
    return digest;
}

ServicePassword::Digest ServicePassword::current() {
    QSettings store = settings();
    store.beginGroup(kGroup);
    const QByteArray salt = QByteArray::fromHex(store.value(kSaltKey).toByteArray());
    const QByteArray hashed = QByteArray::fromHex(store.value(kHashKey).toByteArray());
    // A missing key decodes to an empty array. A SHA-256 digest has 32 bytes, so an absent or
    // cut-off value falls back to the default as well.
    if (salt.isEmpty() || hashed.size() != 32) {
        // Static, so the 10000 rounds for the default are run once and not at every comparison.
        static const Digest builtIn{defaultSalt(),
                                    hash(defaultSalt(), QString::fromLatin1(kDefault))};
        return builtIn;
    }
    return Digest{salt, hashed};
}

ServicePassword::Digest ServicePassword::digestOf(const QString& text) {
    const QByteArray salt = current().salt;
    return Digest{salt, hash(salt, text)};
}

void ServicePassword::store(const QString& password) {
    QSettings store = settings();
    // A lock left by a process killed while it wrote the settings would hold up this write.
    SettingsFiles::releaseStaleLock(store.fileName());
    store.beginGroup(kGroup);
    if (password.isEmpty()) {
        // An empty key removes every key of the current group, salt and digest together, so
        // current() finds neither.
        store.remove(QString());
        return;
    }
    QByteArray salt(kSaltBytes, '\0');
    // Filled as 32-bit words: 16 / 4 = 4 of them. The salt size must stay a multiple of 4, or the
    // last bytes would remain zero.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / static_cast<int>(sizeof(quint32)));
    store.setValue(kSaltKey, salt.toHex());
    store.setValue(kHashKey, hash(salt, password).toHex());
}

ServiceMode::ServiceMode(FormConversion& conversion, std::function<bool()> idle, QWidget* window,
                         QObject* parent)
    : QObject(parent), conversion_(conversion), idle_(std::move(idle)), window_(window) {}

bool ServiceMode::IsServiceMode() const {
    return entry_ && *entry_ == ServicePassword::current();
}

void ServiceMode::takeEntry(const QString& text) {
    // No password is empty (storing an empty one restores the default), so an empty text
    // needs no digest to compare.
    if (text.isEmpty()) {
        entry_.reset();
        return;
    }
    entry_ = ServicePassword::digestOf(text);
}

void ServiceMode::openPasswordDialog() {
    // dialog_ turns null by itself when the closed dialog is deleted, so a second request is
    // ignored just as long as the first dialog exists.
    if (!idle_() || dialog_) {
        return;
    }
    auto* dialog = new Form4(window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Both signals hand over the text, but only Enter goes on to unlock the frequencies.
    connect(dialog, &Form4::entered, this, &ServiceMode::enterPressed);
    connect(dialog, &Form4::unloading, this, &ServiceMode::takeEntry);
    dialog_ = dialog;
    dialog->show();
    dialog->activateWindow();
    dialog->Text1->setFocus();
}

void ServiceMode::enterPressed(const QString& text) {
    takeEntry(text);
    // A wrong password replaces the earlier entry but does not lock the frequencies again.
    if (IsServiceMode()) {
        conversion_.setFrequencyLocked(false);
    }
}
