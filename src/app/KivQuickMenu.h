#pragma once

#include "ui/KivAnimation.h"
#include "ui/KivDropIconTile.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

class KivQuickMenuView;
class X11Connection;

// One row of the quick menu.
struct KivQuickMenuEntry {
    QString title;
    std::optional<QString> subtitle;
    QString symbol;
    KivDropIconPalette palette = KivDropIconPalette::blue;
    bool destructive = false; // red highlight and a firmer tap
    std::function<void()> run;
};

// A small floating menu of large icon-led rows that opens right at the
// pointer, in the dark glass style, without taking the focus or activating
// the application. It goes away on the next click anywhere outside it, on
// Escape, or once a row is chosen. At most one is open. Main thread only.
class KivQuickMenu : public QObject {
    Q_OBJECT
public:
    static constexpr double margin = 18;     // transparent room around the card
    static constexpr double screenInset = 4; // kept inside the visible frame
    static constexpr double fadeIn = 0.16;

    static KivQuickMenu& shared();

    // Closes any open menu and opens one at the pointer; no rows: nothing opens.
    void show(const QString& title, std::optional<QString> subtitle, const QColor& accent, QList<KivQuickMenuEntry> entries);
    // Safe at any time.
    void close();

    QWidget* panel() const { return m_panel; }
    KivQuickMenuView* view() const;
    bool isOpen() const { return m_panel != nullptr; }
    double panelAlpha() const { return m_alpha.value(); }
    // The watches installed for the open menu: this application's clicks and
    // keys, and clicks in other applications where the display allows it.
    int monitorCount() const;

    // The panel's bottom-left origin for a panel of `size` with the pointer
    // at `pointer`, kept inside `visible` (bottom-left coordinates). Where
    // both limits cannot hold, the panel's right and top edges stay on screen.
    static QPointF origin(QPointF pointer, QSizeF size, const QRectF& visible);
    // The visible frame of the screen under the pointer, or else the main
    // screen's; empty only when there is no screen at all.
    static QRectF visibleFrameAt(QPointF pointer);

    // Where the pointer is, in bottom-left coordinates (tests point it elsewhere).
    using PointerLocator = std::function<QPointF()>;
    static void setPointerLocator(PointerLocator locator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KivQuickMenu() = default;
    ~KivQuickMenu() override;
    void watchOtherApplications();
    void otherApplicationClicked();
    bool isPanel(QObject* object) const;

    QPointer<QWidget> m_panel;
    KivAnimatedValue m_alpha{0};
    bool m_localMonitor = false;
    std::unique_ptr<X11Connection> m_x;
    int m_xListener = 0;
};

} // namespace quavelin
