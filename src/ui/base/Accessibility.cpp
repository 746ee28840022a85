/*
 * Gives marked widgets an accessible interface of their own, so that a screen reader gets their
 * current value along with their name. The marking functions install one factory and keep
 * everything as dynamic properties on the widget; when Qt asks for the widget's interface, the
 * factory picks the class by the mark it finds. The interfaces read text, summary and progress
 * back from the widget at each question, so an update changes the widget or its property and then
 * sends the events that tell a listening client to ask again.
 */
#include "ui/base/Accessibility.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>

namespace {

constexpr const char* kAlertLabel = "qz4tAlertLabel";
constexpr const char* kPressable = "qz4tPressable";
constexpr const char* kProgressMaximum = "qz4tProgressMaximum";
constexpr const char* kProgressValue = "qz4tProgressValue";
constexpr const char* kSummary = "qz4tSummary";
// Which of the marks an object carries, as the bits of Mark. The factory is asked for every
// object that makes an accessibility event (each control as it is named, at start): it looks
// among the object's few dynamic properties for this one only, not through the class's own
// properties by name as QObject::property() does first.
constexpr const char* kMarks = "qz4tAccessibleMarks";

// Each value is a separate bit, so that one integer property can hold several marks: a summary and
// a progress mark together are 4 | 8 = 12.
enum Mark : int { kNotificationMark = 1, kValueLabelMark = 2, kSummaryMark = 4, kProgressMark = 8 };

// An object without the property has no marks and gives 0, which the factory takes as "not ours".
int MarksOf(const QObject* object) {
    static const QByteArray name(kMarks);
    return object->dynamicPropertyNames().contains(name) ? object->property(kMarks).toInt() : 0;
}

// The new bit is added to those already there, so marking a widget a second time, or in another
// way, loses nothing.
void AddMark(QObject* object, Mark mark) {
    object->setProperty(kMarks, MarksOf(object) | mark);
}

// `name`, followed by `value` when there is one.
QString NameWithValue(const QString& name, const QString& value) {
    // With "Parity, Channel 1" and "E" the result is "Parity, Channel 1, E". If either part is
    // empty the other stands alone, without a comma.
    if (name.isEmpty() || value.isEmpty()) {
        return name.isEmpty() ? value : name;
    }
    return name + QStringLiteral(", ") + value;
}

// Whether the label is pressable is read once, when the interface is made, so that property must
// be set before then. The alert property is read at each question for the role and may change at
// any time.
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText),
          pressable_(label->property(kPressable).toBool()) {}

    QAccessible::Role role() const override {
        if (pressable_) {
            return QAccessible::PushButton;
        }
        return widget()->property(kAlertLabel).toBool() ? QAccessible::AlertMessage
                                                        : QAccessible::StaticText;
    }

    QStringList actionNames() const override {
        return pressable_ ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (pressable_ && action == pressAction() && widget()->isEnabled()) {
            // The signal is emitted by its name, so this class needs to know only QLabel. The
            // label marked as pressable must therefore have a clicked signal that can be called
            // without arguments.
            QMetaObject::invokeMethod(widget(), "clicked");
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QString text(QAccessible::Text t) const override {
        const QString value = static_cast<const QLabel*>(widget())->text().trimmed();
        if (t == QAccessible::Value) {
            return value;
        }
        if (t == QAccessible::Name) {
            return NameWithValue(widget()->accessibleName(), value);
        }
        return QAccessibleWidget::text(t);
    }

private:
    bool pressable_;
};

// Its role never changes: the text it shows is its name.
class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value) {
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
};

class SummaryAccessible : public QAccessibleWidget {
public:
    explicit SummaryAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Indicator) {}

    QString text(QAccessible::Text t) const override {
        // Read afresh at each question, so the interface keeps no copy that SetAccessibleSummary
        // would have to update.
        const QString summary = widget()->property(kSummary).toString();
        if (t == QAccessible::Value || t == QAccessible::Description) {
            return summary;
        }
        if (t == QAccessible::Name) {
            return NameWithValue(widget()->accessibleName(), summary);
        }
        return QAccessibleWidget::text(t);
    }
};

// Two events are sent because the value is also part of the name: a client that follows only names
// would otherwise miss the change. Nothing is built or sent while no client is listening.
void Announce(QObject* object, const QString& value) {
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent valueChange(object, value);
        QAccessible::updateAccessibility(&valueChange);
        QAccessibleEvent nameChange(object, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChange);
    }
}

class ProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressAccessible(QFrame* frame)
        : QAccessibleWidget(frame, QAccessible::ProgressBar) {}

    // Qt reaches the value methods only through this cast. The static_cast matters: the value
    // interface is the second base class and lies at another address than the object's start,
    // which a plain void* of this would give.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return QStringLiteral("%1 of %2")
                .arg(currentValue().toInt())
                .arg(maximumValue().toInt());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return widget()->property(kProgressValue).toInt(); }
    void setCurrentValue(const QVariant&) override {} // shown, not set by the user
    QVariant maximumValue() const override { return widget()->property(kProgressMaximum); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// Qt asks once for each class of the object's ancestry, its own class first: the marks are
// looked up on that first call only.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    // A null object, one that is no widget, and the later calls for its base classes end here.
    // Returning null lets Qt go on to its next choice.
    if (object == nullptr || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    const int marks = MarksOf(object);
    if (marks == 0) {
        return nullptr;
    }
    // The order of these tests decides for a widget with several marks: a label marked both as
    // notification and as value label becomes a notification. A mark on a widget of the wrong
    // class is passed over, and the next one is tried.
    if ((marks & kNotificationMark) != 0) {
        if (auto* label = qobject_cast<QLabel*>(object)) {
            return new NotificationAccessible(label);
        }
    }
    if ((marks & kValueLabelMark) != 0) {
        if (auto* label = qobject_cast<QLabel*>(object)) {
            return new ValueLabelAccessible(label);
        }
    }
    if ((marks & kSummaryMark) != 0) {
        // The cast needs no test of its own, because objects that are not widgets were turned away
        // at the top.
        return new SummaryAccessible(static_cast<QWidget*>(object));
    }
    if ((marks & kProgressMark) != 0) {
        if (auto* frame = qobject_cast<QFrame*>(object)) {
            return new ProgressAccessible(frame);
        }
    }
    return nullptr;
}

// Each marking function calls this first; the static local lets the installation run once only,
// however many widgets are marked.
void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void MarkValueLabel(QLabel* label, const QString& name, bool pressable) {
    installFactory();
    AddMark(label, kValueLabelMark);
    label->setProperty(kPressable, pressable);
    // The name comes last: setting it raises an accessibility event, which can make Qt ask for the
    // interface, and by then the mark and the pressable property must be in place.
    label->setAccessibleName(name);
}

void AnnounceValueLabel(QLabel* label, const QString& text) {
    Announce(label, text.trimmed());
}

void MarkSummaryIndicator(QWidget* widget, const QString& name) {
    installFactory();
    widget->setProperty(kSummary, QString());
    AddMark(widget, kSummaryMark);
    widget->setAccessibleName(name);
}

void SetAccessibleSummary(QWidget* widget, const QString& summary) {
    // Setting the same summary again says nothing, so a caller may pass it at every refresh
    // without the reader repeating it.
    if (widget->property(kSummary).toString() == summary) {
        return;
    }
    widget->setProperty(kSummary, summary);
    Announce(widget, summary);
}

// Sends no event itself. AnnounceLabel looks at this property, so set it before announcing the
// text it belongs to.
void SetAccessibleAlert(QLabel* label, bool alert) {
    label->setProperty(kAlertLabel, alert);
}

void AnnounceLabel(QLabel* label) {
    if (!QAccessible::isActive() || !label->isVisible()) {
        return;
    }
    QAccessibleEvent named(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (label->property(kAlertLabel).toBool()) {
        // The desktop bus carries an alert as an alert object that shows; other bridges take
        // the alert event itself.
        QAccessibleEvent shown(label, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        QAccessibleEvent alert(label, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void MarkNotification(QLabel* label) {
    installFactory();
    AddMark(label, kNotificationMark);
}

// The maximum and the starting value 0 are stored before the name is set, so that an interface
// made at that moment already answers with "0 of" the maximum.
void MarkProgressFrame(QFrame* frame, const QString& name, int maximum) {
    installFactory();
    frame->setProperty(kProgressMaximum, maximum);
    AddMark(frame, kProgressMark);
    frame->setProperty(kProgressValue, 0);
    frame->setAccessibleName(name);
}

// The value is stored even when nobody listens, so that a reader started later finds the right
// step. It is not limited to the maximum here; the caller keeps it in range.
void SetAccessibleProgress(QFrame* frame, int value) {
    const int old = frame->property(kProgressValue).toInt();
    frame->setProperty(kProgressValue, value);
    if (old != value && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(frame, value);
        QAccessible::updateAccessibility(&event);
    }
}
