#pragma once
// The list of recent files in the File menu: the files last opened or saved, newest first, kept
// in the settings (files/recent). Choosing one opens it as File > Open opens the file chosen in
// its dialog, with the same checks and messages.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kLongest = 8;

    // Fills `menu` (a submenu of File) and keeps it up to date; `open` opens a chosen entry.
    RecentFiles(QMenu* menu, std::function<void(const QString&)> open, QObject* parent = nullptr);

    // `name` (made absolute) goes to the top; a name already listed moves there, and the
    // oldest beyond kLongest drop off.
    void add(const QString& name);
    void remove(const QString& name);
    void clear();
    // The list as the settings hold it, newest first.
    static QStringList files();

private:
    void choose(const QString& name);
    void store(const QStringList& list);
    void rebuild();

    QMenu* menu_;
    std::function<void(const QString&)> open_;
};
