/*
 * Connects the help actions, the F1 key and the web pictures to their handlers, and shows the web
 * address while the mouse is over a picture. The manual is searched for in a list of folders and
 * opened through UiServices, with a message box when that fails. The web address is read from the
 * settings at each use, so a changed setting takes effect without a restart, and it is checked
 * before it is opened.
 */
#include "ui/shell/HelpMenu.h"

#include "Version.h"
#include "ui/base/ClickableLabel.h"
#include "ui/base/StatusLine.h"
#include "ui/base/UiServices.h"
#include "ui/shell/Form3.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

const QString kStartPage = QStringLiteral("index.html");
const QString kHelpTitle = QStringLiteral("Help");

// The address as the picture's tool text, shown as the text it is (never as markup).
void showAddress(QWidget* image, const QString& address) {
    // Qt guesses whether a tool tip is rich text. An address that would pass for markup is escaped
    // and wrapped, so that it still appears letter for letter.
    image->setToolTip(Qt::mightBeRichText(address)
                          ? QStringLiteral("<qt>%1</qt>").arg(address.toHtmlEscaped())
                          : address);
    image->setAccessibleDescription(address);
}

} // namespace

// The status line and the services are kept by reference, so both must outlive this object.
HelpMenu::HelpMenu(const HelpActions& actions, StatusLine& status, UiServices& ui, IdleTest idle,
                   QWidget* window, QObject* parent)
    : QObject(parent), status_(status), ui_(ui), idle_(std::move(idle)), window_(window),
      manualFolders_(defaultManualFolders()) {
    setObjectName(QStringLiteral("helpMenu"));
    connect(actions.about, &QAction::triggered, this, &HelpMenu::About);
    connect(actions.index, &QAction::triggered, this, &HelpMenu::Index);
    // F1 anywhere in the main window (the caption of `italiano` already names the key).
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window_);
    f1->setObjectName(QStringLiteral("helpKey"));
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &HelpMenu::Index);

    // Each picture carries its tab number, counted up from BasicTab, and eventFilter reads it back
    // to choose where the address is shown. The order of webLinks must therefore match the order
    // of the tabs.
    int tab = BasicTab;
    for (ClickableLabel* image : actions.webLinks) {
        image->setProperty("tab", tab++);
        image->setAccessibleName(QStringLiteral("Web site"));
        showAddress(image, WebAddress());
        image->installEventFilter(this);
        connect(image, &ClickableLabel::clicked, this, &HelpMenu::WebLinkClicked);
    }
}

void HelpMenu::About() {
    if (!idle_()) {
        return;
    }
    Form3 box(window_);
    box.exec();
}

QStringList HelpMenu::defaultManualFolders() {
    QStringList folders;
    folders << QDir(QCoreApplication::applicationDirPath())
                   .filePath(QLatin1String(qz4t::kRelativeDataDir) + QStringLiteral("/manual"));
    // Qt lists the user's own data folder first, so a manual there wins over one installed for all
    // users.
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << QDir(data).filePath(QStringLiteral("qz4t/manual"));
    }
    folders << QString::fromUtf8(qz4t::kSourceManualDir);
    return folders;
}

QString HelpMenu::manualStartPage() const {
    for (const QString& folder : manualFolders_) {
        const QFileInfo page(QDir(folder).filePath(kStartPage));
        // A missing file, a directory of that name or an unreadable file is passed over, and the
        // search goes on with the next folder.
        if (page.isFile() && page.isReadable()) {
            return page.canonicalFilePath();
        }
    }
    return QString();
}

void HelpMenu::Index() {
    const QString page = manualStartPage();
    if (page.isEmpty()) {
        ui_.messageBox(QStringLiteral("The user manual is not installed (looked for %1 in "
                                      "%2).")
                           .arg(kStartPage, manualFolders_.join(QStringLiteral(", "))),
                       kHelpTitle, UiServices::Icon::Information);
        return;
    }
    // The callback may run after this object is gone, so it holds a guarded pointer and its own
    // copy of the page path.
    const QPointer<HelpMenu> self(this);
    const auto noBrowser = [self, page] {
        if (self) {
            self->ui_.messageBox(
                QStringLiteral("No web browser could be started to show the user manual. It is "
                               "the file %1.")
                    .arg(QDir::toNativeSeparators(page)),
                kHelpTitle, UiServices::Icon::Information);
        }
    };
    // A failure known at once comes back as false, a later one through the callback; both give the
    // same message.
    if (!ui_.openUrlReporting(QUrl::fromLocalFile(page), noBrowser)) {
        noBrowser();
    }
}

QString HelpMenu::WebAddress() {
    // QSettings without arguments relies on the application's organisation and name, which must be
    // set before the constructor above first calls this.
    return QSettings().value(QStringLiteral("web/address")).toString();
}

std::optional<QUrl> HelpMenu::SafeWebUrl(const QString& address) {
    // The address goes to the browser as one argument, never through a shell: any well-formed
    // address will do, with "&" and ";" in its query. Blanks and control characters are no
    // part of one.
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            return std::nullopt;
        }
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // An empty setting or an address without a scheme stops at the scheme test. QUrl lowercases
    // the scheme, so "HTTP" passes too.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

void HelpMenu::WebLinkClicked() {
    if (!idle_()) {
        return;
    }
    if (const std::optional<QUrl> url = SafeWebUrl(WebAddress())) {
        ui_.openUrl(*url);
    }
}

bool HelpMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // The cast holds because the constructor installs this filter on the pictures only.
        auto* image = static_cast<QWidget*>(watched);
        const QString address = WebAddress();
        showAddress(image, address);
        status_.setInfo(image->property("tab").toInt(), address);
    }
    // Returning false lets the picture handle the event itself as well.
    return false;
}
