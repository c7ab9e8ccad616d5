#include "ui/accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <mutex>

namespace tarnel::ui {

namespace {

constexpr auto roleProperty = "tarnelAccessibleRole";
constexpr auto pressableProperty = "tarnelAccessiblePressable";

// Drawn controls: a role of their own, and for the pressable ones a press
// action that goes through the same path as a real left-button press.
class DrawnControlAccessible final : public QAccessibleWidget {
public:
    DrawnControlAccessible(QWidget *widget, QAccessible::Role role, bool pressable)
        : QAccessibleWidget(widget, role)
        , m_pressable(pressable)
    {
    }

    QStringList actionNames() const override
    {
        auto names = QAccessibleWidget::actionNames();
        if (m_pressable)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (!m_pressable || action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        const QPointF centre = QRectF(widget()->rect()).center();
        const QPointF global = widget()->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget(), &press);
        QApplication::sendEvent(widget(), &release);
    }

private:
    bool m_pressable;
};

QAccessibleInterface *drawnControlFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    const auto role = object != nullptr ? object->property(roleProperty) : QVariant();
    if (widget == nullptr || !role.isValid())
        return nullptr;
    return new DrawnControlAccessible(
        widget, QAccessible::Role(role.toInt()), object->property(pressableProperty).toBool());
}

} // namespace

void setAccessibleRole(QWidget &widget, QAccessible::Role role, bool pressable)
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(drawnControlFactory); });
    widget.setProperty(roleProperty, int(role));
    widget.setProperty(pressableProperty, pressable);
    // With assistive technology active, QWidget's constructor has made and
    // cached a plain interface already; drop it so the next one has the role.
    auto *cached = QAccessible::queryAccessibleInterface(&widget);
    if (cached != nullptr && cached->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

} // namespace tarnel::ui
