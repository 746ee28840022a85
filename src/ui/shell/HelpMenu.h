#pragma once
// The Help menu and the web link of the main window: the About box, the user manual (F1 and
// "&Index   F1", opened in the desktop's browser) and the maker's web site behind the pictures
// Image1..Image3. About and the web link do nothing while an exchange with a modem runs.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

#include "ui/base/WindowParts.h"

class QWidget;
class StatusLine;
class UiServices;

class HelpMenu : public QObject {
    Q_OBJECT
public:
    // Connects itself to `about`, `italiano`, the F1 key of `window` and the three pictures.
    HelpMenu(const HelpActions& actions, StatusLine& status, UiServices& ui, IdleTest idle,
             QWidget* window, QObject* parent = nullptr);

    // About: Form3, modally, while the link is idle; otherwise nothing.
    void About();

    // The manual's start page, opened as a file:// address; a clear message box, naming the
    // manual's file, when the manual cannot be found or no browser can show it (also when the
    // desktop's opener reports so after it started).
    void Index();
    // The start page found in the manual folders, empty when there is none.
    QString manualStartPage() const;
    // The folders searched for the manual, in order: beside an installed executable, the
    // desktop's data folders, the sources of a build tree. Tests give their own.
    static QStringList defaultManualFolders();
    void setManualFolders(QStringList folders) { manualFolders_ = std::move(folders); }

    // The maker's web site address, the setting web/address (empty when not set).
    static QString WebAddress();
    // The address as a URL the browser may be given: a well-formed http or https address with
    // a host (its query may hold "&" and ";"). Nothing for any other text.
    static std::optional<QUrl> SafeWebUrl(const QString& address);
    // Click on a picture: while the link is idle, a safe address goes to the browser; a
    // failure to start it is ignored without a message.
    void WebLinkClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StatusLine& status_;
    UiServices& ui_;
    IdleTest idle_;
    QWidget* window_;
    QStringList manualFolders_;
};
