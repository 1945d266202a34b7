#pragma once

class QWidget;

namespace quavelin {

class KivTooltipStore;

// Values a view sets for its whole subtree; a widget reads the nearest one
// set on itself or an ancestor.
namespace KivEnvironment {

// Hover effects keep working in windows that are not active (panels that
// never take the focus). Default false.
void setAlwaysHover(QWidget* root, bool on);
bool alwaysHover(const QWidget* widget);

// Still forms instead of motion. Default: the process-wide setting below.
void setReduceMotion(QWidget* root, bool on);
bool reduceMotion(const QWidget* widget);
// The desktop's reduce-motion preference, as far as the application knows it.
void setSystemReduceMotion(bool on);
bool systemReduceMotion();

// The window root's tooltip store, and the root that declared it (the
// canvas in whose coordinates tooltip geometry is measured).
void setTooltipStore(QWidget* root, KivTooltipStore* store);
KivTooltipStore* tooltipStore(const QWidget* widget);
QWidget* tooltipCanvas(const QWidget* widget);

} // namespace KivEnvironment

} // namespace quavelin
