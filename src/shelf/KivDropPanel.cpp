/*
 * Keeps a panel's frame, held in bottom-left coordinates, in step with its Qt geometry, and lends
 * it the keyboard on request. The frame changes in two ways: setFrame pushes a new one out to the
 * window, and moveEvent takes in a position that came from outside; both end in moved(). The
 * preview works with the panel set as its data source, whose list is worked out anew on each call.
 */
#include "shelf/KivDropPanel.h"

#include "platform/Screens.h"
#include "shelf/KivDropPreviewTest.h"
#include "shelf/KivDropShelf.h"
#include "shelf/views/KivDropQuickLook.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QWindow>

namespace quavelin {

KivDropPanel::KivDropPanel(KivDropShelf* s, QWidget* parent) : QWidget(parent, KivDropPreviewTest::windowFlags()), shelf(s)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("KivDropPanel"));
    setWindowTitle(QStringLiteral("Quavelin Shelf"));
}

void KivDropPanel::setFrame(const QRectF& frame)
{
    m_frame = frame;
    const QRect qt = Screens::shared().geometry().toQt(frame).toRect();
    // setGeometry may deliver the move event before it returns. Without this flag moveEvent would
    // replace the exact origin with one read back from whole pixels, and moved() would be emitted
    // twice.
    m_settingFrame = true;
    setGeometry(qt);
    m_settingFrame = false;
    emit moved();
}

void KivDropPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A move the window manager made (or one that lands late) is taken into the frame.
    if (m_settingFrame || !isVisible())
        return;
    const QRectF now = Screens::shared().geometry().fromQt(QRectF(geometry()));
    // Only the origin is taken in; the size stays as setFrame last stored it.
    if (now.topLeft() != m_frame.topLeft()) {
        m_frame = QRectF(now.topLeft(), m_frame.size());
        emit moved();
    }
}

void KivDropPanel::orderFront()
{
    show();
    raise();
}

void KivDropPanel::orderOut() { hide(); }

// The flag is changed on the window itself, so a shown panel is not mapped again.
void KivDropPanel::setTakesKeyboard(bool on)
{
    setAttribute(Qt::WA_ShowWithoutActivating, !on);
    setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    // Before the native window exists there is no QWindow, so the flag goes on the widget and is
    // used once the window is created.
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowDoesNotAcceptFocus, !on);
    else
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !on);
}

void KivDropPanel::makeKey()
{
    setTakesKeyboard(true);
    // A hidden panel only gains the permission; the focus is requested for a shown one.
    if (isVisible()) {
        raise();
        activateWindow();
        if (QWindow* w = windowHandle())
            w->requestActivate();
    }
}

void KivDropPanel::resignKey() { setTakesKeyboard(false); }

bool KivDropPanel::isKey() const { return isActiveWindow(); }

QList<QUrl> KivDropPanel::previewURLs() const
{
    // The QPointer turns null when the shelf is destroyed, which is when the panel falls back on
    // its own list.
    if (shelf && shelf->window())
        return shelf->window()->quickLookURLs;
    return quickLookURLs;
}

std::optional<QUrl> KivDropPanel::previewItem(qsizetype index) const
{
    const QList<QUrl> urls = previewURLs();
    if (index < 0 || index >= urls.size())
        return std::nullopt;
    return urls[index];
}

void KivDropPanel::toggleQuickLook()
{
    KivDropQuickLook& preview = KivDropQuickLook::shared();
    // A shown preview is closed even when another panel feeds it.
    if (preview.isShown()) {
        preview.orderOut();
        return;
    }
    makeKey();
    // The source is set before the preview comes to the front, and the reload comes last so it
    // reads this panel's list.
    preview.setDataSource(this);
    preview.orderFront();
    preview.reloadData();
}

bool KivDropPanel::quickLookShown() const
{
    const KivDropQuickLook* preview = KivDropQuickLook::existing();
    return preview && preview->isShown() && preview->dataSource() == this;
}

} // namespace quavelin
