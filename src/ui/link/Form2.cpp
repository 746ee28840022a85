/*
 * Lets the user choose a COM port and set which device stands behind each port number. Choices
 * made in the dialog gather in assigned_, which the list shows in place of PortMap's own paths;
 * they reach PortMap in ok, while cancel leaves them unwritten. The state of the devices is kept
 * as a snapshot, presence_: a folder watcher and a timer both call refreshDevices, which redraws
 * when a new snapshot differs. Rows stand in port order, so a port's row is its number less one.
 */
#include "ui/link/Form2.h"

#include "link/port/PortMap.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column {
    PortColumn = 0,
    DeviceColumn = 1,
    StateColumn = Form2::kStateColumn,
    DescriptionColumn = 3
};

// Whether the device at `path` is there now.
QString Present(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path) ? QStringLiteral("present")
                                                      : QStringLiteral("missing");
}

// Joins what is known of a device and leaves out empty parts: a description "USB Serial" with no
// manufacturer and the serial number "A1" gives "USB Serial, A1".
QString Describe(const SerialDeviceInfo& device) {
    QStringList parts;
    for (const QString& part : {device.description, device.manufacturer, device.serialNumber}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The detected devices are fetched before the body runs, because filling the device box and the
// list both need them.
Form2::Form2(int comPort, QWidget* parent) : QDialog(parent), devices_(PortMap::detectedDevices()) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Serial Port Selector"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Choose Serial Port"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    List1 = new QTreeWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setRootIsDecorated(false);
    List1->setColumnCount(4);
    List1->setHeaderLabels({QStringLiteral("Port"), QStringLiteral("Device"),
                            QStringLiteral("State"), QStringLiteral("Detected device")});
    List1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    DevicePath = new QComboBox(Frame1);
    DevicePath->setObjectName(QStringLiteral("DevicePath"));
    DevicePath->setEditable(true);
    // A path typed and confirmed with Enter is not added to the choices, which stay the detected
    // devices.
    DevicePath->setInsertPolicy(QComboBox::NoInsert);
    DevicePath->lineEdit()->setPlaceholderText(QStringLiteral("empty: the default device"));
    fillDeviceChoices();
    // Names a screen reader speaks for the list and the device box.
    List1->setAccessibleName(Frame1->title());
    DevicePath->setAccessibleName(QStringLiteral("Device"));
    DevicePath->lineEdit()->setAccessibleName(QStringLiteral("Device"));
    DevicePath->view()->setAccessibleName(QStringLiteral("Detected devices"));
    SelComAssign = new QPushButton(QStringLiteral("Use for this port"), Frame1);
    SelComAssign->setObjectName(QStringLiteral("SelComAssign"));

    auto* deviceRow = new QHBoxLayout;
    auto* deviceLabel = new QLabel(QStringLiteral("&Device:"), Frame1);
    deviceLabel->setObjectName(QStringLiteral("DeviceLabel"));
    deviceLabel->setBuddy(DevicePath);
    deviceRow->addWidget(deviceLabel);
    deviceRow->addWidget(DevicePath, 1);
    deviceRow->addWidget(SelComAssign);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(List1);
    frameLayout->addLayout(deviceRow);

    SelComCancel = new QPushButton(QStringLiteral("Cancel"), this);
    SelComCancel->setObjectName(QStringLiteral("SelComCancel"));
    SelComOk = new QPushButton(QStringLiteral("OK"), this);
    SelComOk->setObjectName(QStringLiteral("SelComOk"));
    SelComOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SelComCancel);
    buttons->addWidget(SelComOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    connect(List1, &QTreeWidget::itemSelectionChanged, this, &Form2::selectionChanged);
    List1->installEventFilter(this);
    connect(SelComAssign, &QPushButton::clicked, this, &Form2::assign);
    connect(SelComOk, &QPushButton::clicked, this, &Form2::ok);
    connect(SelComCancel, &QPushButton::clicked, this, &Form2::cancel);

    fillList();
    // Port 3 is row 2. With a number that is not valid nothing is selected, and OK then gives port
    // 0 unless the user picks a row.
    if (PortMap::isValidNumber(comPort)) {
        List1->setCurrentItem(List1->topLevelItem(comPort - 1));
    } else {
        List1->clearSelection();
        List1->setCurrentItem(nullptr);
    }
    // Called directly as well, so that the button and the device box are right even when nothing
    // was selected and no signal came.
    selectionChanged();

    // Adapters come and go while the dialog is open: the folders of the devices are watched,
    // and a slow poll catches what a watcher cannot see (a folder that appears, for one).
    presence_ = presence();
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &Form2::refreshDevices);
    watchFolders();
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &Form2::refreshDevices);
    poll_->start();

    // At least its own size; larger where the desktop's font needs more room.
    resize(std::max(560, sizeHint().width()), std::max(420, sizeHint().height()));
    // Fixed after the size has been worked out, so the user cannot resize the dialog.
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1 && event->type() == QEvent::FocusIn) {
        // The entry chosen was made current before the list had the focus, and a screen reader
        // hears of the current entry only as it changes: it is made current again once the
        // list's own focus has been told.
        QTimer::singleShot(0, List1, [this] {
            QItemSelectionModel* selection = List1->selectionModel();
            const QModelIndex current = selection->currentIndex();
            if (current.isValid() && List1->hasFocus()) {
                // NoUpdate moves the current entry and leaves the selection alone, so
                // selectionChanged does not run and a path being typed is not overwritten.
                selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
                selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            }
        });
    }
    // The event is passed on in every case; the filter listens and takes nothing away.
    return QDialog::eventFilter(watched, event);
}

void Form2::fillDeviceChoices() {
    // Kept and put back at the end: clearing the box empties its text, and adding items can put a
    // device's path there, so a refresh would wipe out what the user is typing.
    const QString typed = DevicePath->currentText();
    DevicePath->clear();
    for (const SerialDeviceInfo& device : devices_) {
        DevicePath->addItem(device.path);
        DevicePath->setItemData(DevicePath->count() - 1, Describe(device), Qt::ToolTipRole);
    }
    DevicePath->setEditText(typed);
}

// One text for each port, such as "/dev/ttyUSB0|present". The path is part of it, so a port that
// now leads to another device counts as a change just as one coming or going does.
QStringList Form2::presence() const {
    QStringList state;
    for (int number = PortMap::kFirstPort; number <= PortMap::kLastPort; ++number) {
        // Three cases: a path chosen in this dialog, an empty choice, which stands for the port's
        // default device, and no choice, where PortMap's path holds.
        const QString path = assigned_.contains(number) && !assigned_.value(number).isEmpty()
                                 ? assigned_.value(number)
                                 : (assigned_.contains(number) ? PortMap::defaultPath(number)
                                                               : PortMap::devicePath(number));
        state << path + QLatin1Char('|') + Present(path);
    }
    return state;
}

void Form2::watchFolders() {
    QStringList folders;
    for (int number = PortMap::kFirstPort; number <= PortMap::kLastPort; ++number) {
        const QString folder = QFileInfo(PortMap::devicePath(number)).absolutePath();
        // A folder that does not exist cannot be watched and is passed over; it gets another
        // chance when this runs again after a change.
        if (!folders.contains(folder) && QFileInfo(folder).isDir()) {
            folders << folder;
        }
    }
    // Here `folder` is a chosen device path and `parent` the folder it is in. Empty choices are
    // skipped, since absolutePath of an empty path would give the working directory.
    for (const QString& folder : assigned_) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!folder.isEmpty() && !folders.contains(parent) && QFileInfo(parent).isDir()) {
            folders << parent;
        }
    }
    const QStringList watched = watcher_->directories();
    for (const QString& folder : folders) {
        // Folders are added and none is taken out, so calling this again is harmless and costs
        // little.
        if (!watched.contains(folder)) {
            watcher_->addPath(folder);
        }
    }
}

void Form2::refreshDevices() {
    const QStringList now = presence();
    // The timer comes here again and again; with nothing changed, the box and the list are left
    // untouched.
    if (now == presence_) {
        return;
    }
    presence_ = now;
    devices_ = PortMap::detectedDevices();
    fillDeviceChoices();
    // ok and cancel empty the list, and the watcher can still report afterwards. showEntry would
    // then look for rows that are gone.
    if (List1->topLevelItemCount() == PortMap::kLastPort) {
        for (int number = PortMap::kFirstPort; number <= PortMap::kLastPort; ++number) {
            showEntry(number);
        }
    }
    watchFolders();
}

void Form2::fillList() {
    List1->clear();
    for (int number = PortMap::kFirstPort; number <= PortMap::kLastPort; ++number) {
        auto* item = new QTreeWidgetItem(List1);
        item->setText(PortColumn, QStringLiteral("COM ") + QString::number(number));
        // The row has to be in the list already, as showEntry finds it by its number.
        showEntry(number);
    }
}

// Fills the device, state and description cells of one port, with a choice made in this dialog
// going before PortMap's path.
void Form2::showEntry(int number) {
    QTreeWidgetItem* item = List1->topLevelItem(number - 1);
    const bool chosenHere = assigned_.contains(number);
    QString path = chosenHere ? assigned_.value(number) : PortMap::devicePath(number);
    if (chosenHere && path.isEmpty()) {
        path = PortMap::defaultPath(number);
    }
    // The mark is left out for a port with a choice made here, because ok clears the override of
    // that port.
    if (!chosenHere && PortMap::hasOverride(number)) {
        path += QStringLiteral("  (this run only)");
    }
    item->setText(DeviceColumn, path);
    // Worked out again rather than taken from path, which may by now end in "  (this run only)"
    // and would not be found on disk.
    const QString opened = chosenHere
                               ? (assigned_.value(number).isEmpty() ? PortMap::defaultPath(number)
                                                                    : assigned_.value(number))
                               : PortMap::devicePath(number);
    item->setText(StateColumn, Present(opened));
    const SerialDeviceInfo* device = PortMap::findDetected(
        devices_, chosenHere ? assigned_.value(number) : PortMap::devicePath(number));
    item->setText(DescriptionColumn, device ? Describe(*device) : QString());
}

void Form2::selectionChanged() {
    QTreeWidgetItem* item = List1->currentItem();
    // The current row need not be selected, so both are checked, here as in assign and ok.
    const bool selected = item != nullptr && item->isSelected();
    SelComAssign->setEnabled(selected);
    if (selected) {
        const int number = List1->indexOfTopLevelItem(item) + 1;
        // An empty choice is shown as an empty box, whose placeholder then says that the default
        // device is used.
        DevicePath->setEditText(assigned_.contains(number) ? assigned_.value(number)
                                                           : PortMap::devicePath(number));
    }
}

void Form2::assign() {
    QTreeWidgetItem* item = List1->currentItem();
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    const int number = List1->indexOfTopLevelItem(item) + 1;
    // Spaces around the path are dropped. An empty text is kept as a choice of its own, the
    // default device, and is not the same as having no choice for the port.
    assigned_[number] = DevicePath->currentText().trimmed();
    showEntry(number);
    // The snapshot is taken anew, so that the next poll does not mistake the user's own change for
    // a device that came or went.
    presence_ = presence();
    watchFolders();
}

void Form2::ok() {
    // Ports without a choice made here are not in assigned_, so their paths and overrides stay as
    // they are.
    for (auto it = assigned_.cbegin(); it != assigned_.cend(); ++it) {
        PortMap::setDevicePath(it.key(), it.value());
        // The user's own choice replaces a device attached for this run only.
        PortMap::clearOverride(it.key());
    }
    QTreeWidgetItem* item = List1->currentItem();
    // Read before the list is cleared, which deletes its items. Row 4 gives port 5, and 0 stands
    // for no port.
    chosenPort_ = item != nullptr && item->isSelected() ? List1->indexOfTopLevelItem(item) + 1 : 0;
    poll_->stop();
    List1->clear();
    accept();
}

void Form2::cancel() {
    // Ends the polling before the rows go, as ok does; assigned_ is not written to PortMap.
    poll_->stop();
    List1->clear();
    reject();
}
