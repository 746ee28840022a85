#include "ui/link/Form2.h"

#include "link/port/PortMap.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column { PortColumn = 0, DeviceColumn = 1, DescriptionColumn = 2 };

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
    List1->setColumnCount(3);
    List1->setHeaderLabels(
        {QStringLiteral("Port"), QStringLiteral("Device"), QStringLiteral("Detected device")});
    List1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    DevicePath = new QComboBox(Frame1);
    DevicePath->setObjectName(QStringLiteral("DevicePath"));
    DevicePath->setEditable(true);
    DevicePath->setInsertPolicy(QComboBox::NoInsert);
    DevicePath->lineEdit()->setPlaceholderText(QStringLiteral("empty: the default device"));
    for (const SerialDeviceInfo& device : devices_) {
        DevicePath->addItem(device.path);
        DevicePath->setItemData(DevicePath->count() - 1, Describe(device), Qt::ToolTipRole);
    }
    // Names a screen reader speaks for the list and the device box.
    List1->setAccessibleName(Frame1->title());
    DevicePath->setAccessibleName(QStringLiteral("Device"));
    DevicePath->lineEdit()->setAccessibleName(QStringLiteral("Device"));
    DevicePath->view()->setAccessibleName(QStringLiteral("Detected devices"));
    SelComAssign = new QPushButton(QStringLiteral("Use for this port"), Frame1);
    SelComAssign->setObjectName(QStringLiteral("SelComAssign"));

    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(new QLabel(QStringLiteral("Device:"), Frame1));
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
    connect(SelComAssign, &QPushButton::clicked, this, &Form2::assign);
    connect(SelComOk, &QPushButton::clicked, this, &Form2::ok);
    connect(SelComCancel, &QPushButton::clicked, this, &Form2::cancel);

    fillList();
    if (PortMap::isValidNumber(comPort)) {
        List1->setCurrentItem(List1->topLevelItem(comPort - 1));
    } else {
        List1->clearSelection();
        List1->setCurrentItem(nullptr);
    }
    selectionChanged();

    resize(std::max(560, sizeHint().width()), 420);
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void Form2::fillList() {
    List1->clear();
    for (int number = PortMap::kFirstPort; number <= PortMap::kLastPort; ++number) {
        auto* item = new QTreeWidgetItem(List1);
        item->setText(PortColumn, QStringLiteral("COM ") + QString::number(number));
        showEntry(number);
    }
}

void Form2::showEntry(int number) {
    QTreeWidgetItem* item = List1->topLevelItem(number - 1);
    const bool chosenHere = assigned_.contains(number);
    QString path = chosenHere ? assigned_.value(number) : PortMap::devicePath(number);
    if (chosenHere && path.isEmpty()) {
        path = PortMap::defaultPath(number);
    }
    if (!chosenHere && PortMap::hasOverride(number)) {
        path += QStringLiteral("  (this run only)");
    }
    item->setText(DeviceColumn, path);
    const SerialDeviceInfo* device = PortMap::findDetected(
        devices_, chosenHere ? assigned_.value(number) : PortMap::devicePath(number));
    item->setText(DescriptionColumn, device ? Describe(*device) : QString());
}

void Form2::selectionChanged() {
    QTreeWidgetItem* item = List1->currentItem();
    const bool selected = item != nullptr && item->isSelected();
    SelComAssign->setEnabled(selected);
    if (selected) {
        const int number = List1->indexOfTopLevelItem(item) + 1;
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
    assigned_[number] = DevicePath->currentText().trimmed();
    showEntry(number);
}

void Form2::ok() {
    for (auto it = assigned_.cbegin(); it != assigned_.cend(); ++it) {
        PortMap::setDevicePath(it.key(), it.value());
        // The user's own choice replaces a device attached for this run only.
        PortMap::clearOverride(it.key());
    }
    QTreeWidgetItem* item = List1->currentItem();
    chosenPort_ = item != nullptr && item->isSelected() ? List1->indexOfTopLevelItem(item) + 1 : 0;
    List1->clear();
    accept();
}

void Form2::cancel() {
    List1->clear();
    reject();
}
