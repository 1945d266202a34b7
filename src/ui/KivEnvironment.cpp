/*
 * Keeps per-subtree values as dynamic properties on widgets and finds them by walking from the
 * asking widget up its parents to the first that holds the key. Results are not cached, so a
 * reparented widget resolves against its new ancestors on the next read.
 */
#include "ui/KivEnvironment.h"

#include "ui/KivTooltipStore.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace quavelin::KivEnvironment {

namespace {

constexpr const char* alwaysHoverKey = "KivAlwaysHoverKey";
constexpr const char* reduceMotionKey = "KivReduceMotionKey";
constexpr const char* tooltipStoreKey = "KivTooltipStoreKey";

bool systemReduce = false;

// Tests whether the property is present, not whether it is true: a false set on a nearer widget
// ends the walk and overrides a true further up, or the process-wide setting.
const QWidget* holder(const QWidget* widget, const char* key)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(key).isValid())
            return w;
    return nullptr;
}

} // namespace

void setAlwaysHover(QWidget* root, bool on) { root->setProperty(alwaysHoverKey, on); }

bool alwaysHover(const QWidget* widget)
{
    const QWidget* w = holder(widget, alwaysHoverKey);
    return w && w->property(alwaysHoverKey).toBool();
}

void setReduceMotion(QWidget* root, bool on) { root->setProperty(reduceMotionKey, on); }

bool reduceMotion(const QWidget* widget)
{
    const QWidget* w = holder(widget, reduceMotionKey);
    return w ? w->property(reduceMotionKey).toBool() : systemReduce;
}

void setSystemReduceMotion(bool on) { systemReduce = on; }
bool systemReduceMotion() { return systemReduce; }

void setTooltipStore(QWidget* root, KivTooltipStore* store)
{
    // The QPointer makes a read after the store's destruction give null. A null store still marks
    // root as the holder, so tooltipCanvas returns root while tooltipStore returns null.
    root->setProperty(tooltipStoreKey, QVariant::fromValue(QPointer<QObject>(store)));
}

KivTooltipStore* tooltipStore(const QWidget* widget)
{
    const QWidget* w = holder(widget, tooltipStoreKey);
    return w ? qobject_cast<KivTooltipStore*>(w->property(tooltipStoreKey).value<QPointer<QObject>>().data()) : nullptr;
}

QWidget* tooltipCanvas(const QWidget* widget) { return const_cast<QWidget*>(holder(widget, tooltipStoreKey)); }

} // namespace quavelin::KivEnvironment
