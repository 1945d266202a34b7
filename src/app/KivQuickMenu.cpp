#include "app/KivQuickMenu.h"

#include "app/KivQuickMenuView.h"
#include "platform/AppPresence.h"
#include "platform/Screens.h"
#include "platform/X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

#include <xcb/xinput.h>

#include <algorithm>

namespace quavelin {

namespace {

KivQuickMenu::PointerLocator& pointerLocator()
{
    static KivQuickMenu::PointerLocator locator;
    return locator;
}

QPointF pointerLocation()
{
    if (pointerLocator())
        return pointerLocator()();
    return Screens::shared().geometry().fromQt(QPointF(QCursor::pos()));
}

// The offscreen platform (tests, captures) has no window opacity, masks or desktops.
bool onScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }


// The floating window: frameless, above other windows, never taking the
// focus or activating the application.
class QuickMenuPanel : public QWidget {
public:
    QuickMenuPanel()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                               | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("KivQuickMenuPanel"));
        setWindowTitle(QStringLiteral("Quavelin Quick Menu"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        AppPresence::showOnAllDesktops(this);
    }
};

constexpr KivCurve fadeCurve() { return KivCurve::feedback(KivQuickMenu::fadeIn); }

} // namespace

KivQuickMenu& KivQuickMenu::shared()
{
    // Kept until the process ends, never destroyed at exit.
    static KivQuickMenu* instance = new KivQuickMenu();
    return *instance;
}

KivQuickMenu::~KivQuickMenu() { close(); }

void KivQuickMenu::setPointerLocator(PointerLocator locator) { pointerLocator() = std::move(locator); }

QPointF KivQuickMenu::origin(QPointF p, QSizeF size, const QRectF& v)
{
    const double w = size.width(), h = size.height();
    // The upper limit is applied last, so it wins over the lower one.
    const double x = std::min(std::max(p.x() - margin, v.left() + screenInset), v.right() - w - screenInset);
    const double y = std::min(std::max(p.y() - h + margin, v.top() + screenInset), v.bottom() - h - screenInset);
    return {x, y};
}

QRectF KivQuickMenu::visibleFrameAt(QPointF pointer)
{
    const Screens& screens = Screens::shared();
    if (const auto screen = screens.screenContaining(pointer))
        return screen->visibleFrame;
    // A pointer in a gap between screens, or reported outside them all.
    if (const auto main = screens.mainScreen())
        return main->visibleFrame;
    const QList<ScreenInfo> all = screens.screens();
    return all.isEmpty() ? QRectF() : all.first().visibleFrame;
}

KivQuickMenuView* KivQuickMenu::view() const { return m_panel ? m_panel->findChild<KivQuickMenuView*>() : nullptr; }

int KivQuickMenu::monitorCount() const { return (m_localMonitor ? 1 : 0) + (m_xListener ? 1 : 0); }

void KivQuickMenu::show(const QString& title, std::optional<QString> subtitle, const QColor& accent,
                        QList<KivQuickMenuEntry> entries)
{
    close();
    if (entries.isEmpty())
        return;

    QPointer<KivQuickMenu> self = this;
    auto* panel = new QuickMenuPanel();
    auto* view = new KivQuickMenuView(title, std::move(subtitle), accent, std::move(entries), [self] {
        if (self)
            self->close();
    }, panel);
    const QSizeF size = view->sizeHint();
    panel->setFixedSize(size.toSize());
    view->move(0, 0);

    const QPointF pointer = pointerLocation();
    const QPointF at = origin(pointer, size, visibleFrameAt(pointer));
    const QRectF frame = Screens::shared().geometry().toQt(QRectF(at, size));
    panel->move(frame.topLeft().toPoint());
    if (onScreen()) {
        // Clicks beside the card reach what lies below.
        QPainterPath card;
        card.addRoundedRect(view->cardRect(), KivQuickMenuView::cornerRadius, KivQuickMenuView::cornerRadius);
        panel->setMask(QRegion(card.toFillPolygon().toPolygon()));
    }

    m_panel = panel;
    m_alpha.onChange = [this] {
        if (m_panel && onScreen())
            m_panel->setWindowOpacity(m_alpha.value());
    };
    m_alpha.setValue(0);
    panel->show();
    panel->raise();
    m_alpha.animateTo(1, fadeCurve());

    qApp->installEventFilter(this);
    m_localMonitor = true;
    watchOtherApplications();
}

void KivQuickMenu::close()
{
    if (m_localMonitor) {
        qApp->removeEventFilter(this);
        m_localMonitor = false;
    }
    if (m_xListener) {
        m_x->removeListener(m_xListener);
        m_xListener = 0;
        // Our own client: closing it ends its selection of raw events too.
        // Later, as the click that closes the menu may be read from it now.
        m_x.release()->deleteLater();
    }
    if (!m_panel)
        return;
    // No fade-out. The panel may be the sender of the click that closes it.
    QWidget* panel = m_panel;
    m_panel = nullptr;
    m_alpha.setValue(0);
    panel->hide();
    panel->deleteLater();
}

bool KivQuickMenu::isPanel(QObject* object) const
{
    if (!m_panel)
        return false;
    if (auto* w = qobject_cast<QWidget*>(object))
        return w->window() == m_panel;
    if (auto* window = qobject_cast<QWindow*>(object))
        return window == m_panel->windowHandle();
    return false;
}

bool KivQuickMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Events of this application pass on unchanged either way.
    if (!m_panel)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            close();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if ((button == Qt::LeftButton || button == Qt::RightButton) && !isPanel(watched)
            && (qobject_cast<QWidget*>(watched) || qobject_cast<QWindow*>(watched)))
            close();
        break;
    }
    default:
        break;
    }
    return false;
}

// Clicks in other applications: raw button presses from a client of our
// own (so no other watcher's selection changes), checked against the card.
void KivQuickMenu::watchOtherApplications()
{
    m_x = X11Connection::open();
    if (!m_x)
        return;
    xcb_connection_t* c = m_x->connection();
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) {
        m_x.reset();
        return;
    }
    free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    xcb_input_xi_select_events(c, m_x->root(), 1, &mask.head);
    const quint8 opcode = xi->major_opcode;
    m_xListener = m_x->addListener([this, opcode](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(e);
        if (ge->extension != opcode || ge->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return;
        const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(e);
        // Left and right buttons; the wheel's buttons are not clicks.
        if (raw->detail == 1 || raw->detail == 3)
            otherApplicationClicked();
    });
    m_x->flush();
}

void KivQuickMenu::otherApplicationClicked()
{
    if (!m_panel || !m_x)
        return;
    // Raw presses come for every click; those on the card are the menu's own.
    xcb_connection_t* c = m_x->connection();
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x->root()), nullptr);
    if (!reply)
        return;
    const QPoint at(reply->root_x, reply->root_y);
    free(reply);
    const KivQuickMenuView* v = view();
    const QRectF card = v ? v->cardRect().translated(m_panel->pos()) : QRectF(m_panel->geometry());
    if (!card.contains(at))
        close();
}

} // namespace quavelin
