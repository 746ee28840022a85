/*
 * Keeps the recent files in the settings and mirrors them in a submenu. The settings are the only
 * copy: add(), remove() and clear() read or replace the list there through store(), which then
 * rebuilds the menu from what files() reads back. Choosing an entry calls the given open function
 * and afterwards drops the entry if its file no longer exists.
 */
#include "ui/files/RecentFiles.h"
#include "link/files/SettingsFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("files/recent");

// "&1 conf.rmn   /home/user/modems": the number as the mnemonic, '&' in a name kept.
QString EntryText(int number, const QString& name) {
    const QFileInfo info(name);
    QString text = info.fileName() + QStringLiteral("   ") + QDir::toNativeSeparators(info.path());
    // Doubled before the number is put in front, so that only the number's own '&' marks a
    // mnemonic: "a&b.rmn" as first entry starts "&1 a&&b.rmn".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The name is joined on after arg() has run, so a "%1" within a file name is not replaced.
    return (number < 10 ? QStringLiteral("&%1 ") : QStringLiteral("%1 ")).arg(number) + text;
}

} // namespace

RecentFiles::RecentFiles(QMenu* menu, std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), menu_(menu), open_(std::move(open)) {
    setObjectName(QStringLiteral("recentFileList"));
    rebuild();
}

QStringList RecentFiles::files() {
    QStringList list = QSettings().value(kKey).toStringList();
    list.removeAll(QString());
    // The first of equal entries survives, which is the newest.
    list.removeDuplicates();
    while (list.size() > kLongest) {
        list.removeLast();
    }
    return list;
}

void RecentFiles::store(const QStringList& list) {
    SettingsFiles::write(kKey, list.isEmpty() ? QVariant() : QVariant(list));
    rebuild();
}

void RecentFiles::add(const QString& name) {
    // Absolute paths make one file one entry, whatever folder a relative name started from;
    // remove() converts its name the same way.
    const QString path = QFileInfo(name).absoluteFilePath();
    QStringList list = files();
    // Taken out first, so a listed file moves to the top without lengthening the list. A new file
    // makes a full list of 8 into 9, and the oldest drops off below.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kLongest) {
        list.removeLast();
    }
    store(list);
}

void RecentFiles::remove(const QString& name) {
    QStringList list = files();
    if (list.removeAll(QFileInfo(name).absoluteFilePath()) > 0) {
        store(list);
    }
}

void RecentFiles::clear() {
    store({});
}

void RecentFiles::choose(const QString& name) {
    open_(name);
    // A file that is gone leaves the list once Open has told so.
    if (!QFileInfo::exists(name)) {
        remove(name);
    }
}

void RecentFiles::rebuild() {
    // An entry may be the one being chosen just now: it goes once its signal has returned.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        old->deleteLater();
    }
    const QStringList list = files();
    int number = 0;
    for (const QString& name : list) {
        QAction* entry = menu_->addAction(EntryText(++number, name));
        entry->setObjectName(QStringLiteral("recentFile%1").arg(number));
        entry->setToolTip(name);
        entry->setStatusTip(name);
        // The name is captured by copy, and choose() works on a reference to that copy. It
        // outlasts a rebuild during the call because the old action is only deleted later.
        connect(entry, &QAction::triggered, this, [this, name] { choose(name); });
    }
    if (!list.isEmpty()) {
        menu_->addSeparator();
        QAction* clearAll = menu_->addAction(QStringLiteral("&Clear list"));
        clearAll->setObjectName(QStringLiteral("clearRecentFiles"));
        connect(clearAll, &QAction::triggered, this, &RecentFiles::clear);
    }
    menu_->setEnabled(!list.isEmpty());
}
