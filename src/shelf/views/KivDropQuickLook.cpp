/*
 * Shows a single preview window whose content is a decoded picture, the start of a text file, or
 * an icon with a name. reloadData() takes the first item from the source panel and passes it to
 * the private show(), which picks the kind of content and sets the state that paintEvent() draws.
 * Pictures are made on a worker thread and replace the icon later, with a generation number to
 * drop late results. Setting a source or ordering the window to the front loads nothing, so
 * reloadData() has to be called for new content.
 */
#include "shelf/views/KivDropQuickLook.h"

#include "platform/Screens.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropThumbnails.h"
#include "shelf/KivDropTypes.h"
#include "ui/KivTheme.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace quavelin {

namespace {
// Returning a reference to the pointer lets shared() fill it in, while existing() can look without
// creating a window.
KivDropQuickLook*& instance()
{
    static KivDropQuickLook* q = nullptr;
    return q;
}

// The decision rests on the file's name, not on its bytes.
bool isTextFile(const QString& path)
{
    const QString type = KivDropTypes::forFileName(path);
    return KivDropTypes::conforms(type, KivDropTypes::text);
}
} // namespace

KivDropQuickLook& KivDropQuickLook::shared()
{
    if (!instance())
        instance() = new KivDropQuickLook;
    return *instance();
}

KivDropQuickLook* KivDropQuickLook::existing() { return instance(); }

KivDropQuickLook::KivDropQuickLook() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("KivDropQuickLook"));
    setWindowTitle(QStringLiteral("Quick Look"));
    resize(760, 560);
    // The static pointer must stay valid after the window is closed, so closing may not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void KivDropQuickLook::setDataSource(KivDropPanel* panel) { m_source = panel; }

void KivDropQuickLook::orderFront()
{
    // Centred on the screen of the panel that opened it.
    if (m_source) {
        // With a 1920 x 1040 screen area at the origin and the initial 760 x 560 window, the
        // centres are (959, 519) and (379, 279), so the window moves to (580, 240).
        const QRect screen = m_source->screen() ? m_source->screen()->availableGeometry() : QRect();
        if (!screen.isEmpty())
            move(screen.center() - rect().center());
    }
    // The private show(url) hides the inherited show(), hence the explicit base call.
    QWidget::show();
    raise();
    activateWindow();
}

void KivDropQuickLook::orderOut() { hide(); }

void KivDropQuickLook::reloadData() { show(m_source ? m_source->previewItem(0) : std::nullopt); }

void KivDropQuickLook::show(const std::optional<QUrl>& url)
{
    // Each call makes earlier picture requests stale: if A starts as 1 and B as 2, A's picture
    // arrives with 1, no longer matches and is dropped.
    const quint64 generation = ++m_generation;
    m_url = url;
    m_image = {};
    m_text.clear();
    m_shows = Shows::nothing;
    if (!url || !url->isLocalFile()) {
        setWindowTitle(QStringLiteral("Quick Look"));
        update();
        return;
    }
    const QString path = url->toLocalFile();
    setWindowTitle(QFileInfo(path).fileName());
    // A folder, or a text file that can't be opened, falls through to the icon. An empty text file
    // still counts as text and gives a blank page.
    if (QFileInfo(path).isFile() && isTextFile(path)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            auto decode = QStringDecoder(QStringDecoder::Utf8);
            m_text = decode(f.read(textBytes));
            m_shows = Shows::text;
            update();
            return;
        }
    }
    // The icon stands in while the picture is made.
    m_image = KivDropThumbnails::fileIcon(path, 256);
    m_shows = Shows::icon;
    update();
    QPointer<KivDropQuickLook> self(this);
    // The continuation is bound to this window, so it runs in the window's thread and may touch
    // its members. A null result leaves the icon in place.
    QtConcurrent::run([path] { return KivDropThumbnails::contentPicture(path, pictureSide); })
        .then(this, [self, generation](std::optional<QImage> picture) {
            if (!self || generation != self->m_generation || !picture)
                return;
            self->m_image = *picture;
            self->m_shows = Shows::picture;
            self->update();
        });
}

void KivDropQuickLook::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), KivTheme::bg0);
    const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);
    QFont font(QStringLiteral("Inter"));
    switch (m_shows) {
    case Shows::nothing:
        break;
    case Shows::picture: {
        // Small pictures are scaled up too. In a 760 x 560 window the area is 712 x 512, so a 1600
        // x 800 picture is drawn at 712 x 356.
        const QSizeF fit = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), m_image);
        break;
    }
    case Shows::text: {
        p.fillRect(area, Qt::white);
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(QColor(37, 37, 43));
        p.drawText(area.adjusted(18, 16, -18, -16), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
        break;
    }
    case Shows::icon: {
        const QRectF icon(area.center().x() - 96, area.center().y() - 130, 192, 192);
        p.drawImage(icon, m_image);
        font.setPixelSize(18);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(Qt::white);
        const QString name = m_url ? QFileInfo(m_url->toLocalFile()).fileName() : QString();
        p.drawText(QRectF(area.left(), icon.bottom() + 16, area.width(), 28), Qt::AlignCenter, name);
        break;
    }
    }
}

void KivDropQuickLook::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        orderOut();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quavelin
