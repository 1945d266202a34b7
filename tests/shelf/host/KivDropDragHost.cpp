// A helper for the X11 drag tests: one process per window, on the real xcb
// platform. "shelf" opens a shelf and reports its items, thumbnails and
// message line; "source file|text|link <value>" is a window that drags that
// out; "target" is a window that reports what is dropped on it. Every report
// is one line on standard output.
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "shelf/KivDropController.h"
#include "shelf/KivDropKind.h"
#include "shelf/KivDropPanel.h"
#include "shelf/KivDropShelf.h"
#include "shelf/KivDropThumbnails.h"
#include "shelf/views/KivDropShelfView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace quavelin;

namespace {

// Must be started before the first report, which is why main() does so ahead of everything else.
QElapsedTimer& hostClock()
{
    static QElapsedTimer t;
    return t;
}

// Puts the milliseconds since start before each report. The flush matters when output goes to a
// pipe, where a line could otherwise sit in the buffer while a reader waits for it.
void say(const QString& line)
{
    std::printf("%lld %s\n", static_cast<long long>(hostClock().elapsed()), line.toUtf8().constData());
    std::fflush(stdout);
}

QString rectText(const QRect& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

class Peer : public QWidget {
public:
    Peer(QString mode, QString kind, QString value) : m_mode(std::move(mode)), m_kind(std::move(kind)), m_value(std::move(value))
    {
        setWindowTitle(QStringLiteral("Peer ") + m_mode);
        setAcceptDrops(m_mode == QLatin1String("target"));
        resize(220, 220);
        // Keeps the two windows apart: a source starts at y 120 and is 220 high, so it ends near
        // 340, well above the target at 420.
        move(60, m_mode == QLatin1String("target") ? 420 : 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_mode == QLatin1String("target") ? QColor(40, 120, 80) : QColor(120, 80, 40));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_mode + QLatin1Char(' ') + m_kind);
    }
    void showEvent(QShowEvent*) override
    {
        // Waits a moment so that the window manager can place the window before its screen
        // position is read.
        QTimer::singleShot(300, this, [this] { say(QStringLiteral("window ") + rectText(QRect(mapToGlobal(QPoint(0, 0)), size()))); });
    }
    void mousePressEvent(QMouseEvent* e) override { m_press = e->position(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A drag needs six pixels of horizontal plus vertical travel: a move of 3 and 2 is too
        // short, 4 and 2 starts it. The flag stops a second drag from starting while exec() below
        // runs its own event loop.
        if (m_mode != QLatin1String("source") || m_dragging || (e->position() - m_press).manhattanLength() < 6)
            return;
        m_dragging = true;
        auto* data = new QMimeData;
        // Files and links both travel as URLs, a file being given as a local path; any other kind
        // is sent as plain text.
        if (m_kind == QLatin1String("file"))
            data->setUrls({QUrl::fromLocalFile(m_value)});
        else if (m_kind == QLatin1String("link"))
            data->setUrls({QUrl(m_value)});
        else
            data->setText(m_value);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // Returns once the drag is over. The number reported is Qt's action value: 0 for a drop
        // nobody took, 1 for copy, 2 for move, 4 for link.
        const Qt::DropAction a = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        say(QStringLiteral("drag-ended %1").arg(int(a)));
        m_dragging = false;
    }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override
    {
        QStringList urls;
        // The encoded form leaves no spaces inside a URL, so the joined list can be split at
        // spaces again.
        for (const QUrl& u : e->mimeData()->urls())
            urls << QString::fromUtf8(u.toEncoded());
        e->acceptProposedAction();
        say(QStringLiteral("formats ") + e->mimeData()->formats().join(QLatin1Char(' ')));
        // Percent encoding keeps line breaks and binary bytes from splitting the report. The cut
        // to 120 bytes comes first, so the encoded text can be up to 360 characters long.
        for (const QString& f : e->mimeData()->formats())
            say(QStringLiteral("raw ") + f + QLatin1Char(' ') + QString::fromLatin1(e->mimeData()->data(f).left(120).toPercentEncoding()));
        say(QStringLiteral("dropped ") + urls.join(QLatin1Char(' ')));
    }

private:
    QString m_mode, m_kind, m_value;
    QPointF m_press;
    bool m_dragging = false;
};

// Prints the list first, then asks for a thumbnail of each item that has a file URL. Thumbnail
// lines appear as their loads call back, so their order should not be relied on.
void reportItems(KivDropShelf* shelf)
{
    QStringList parts;
    for (const KivDropItem& i : shelf->items())
        parts << KivDropKind(i.content).name() + QLatin1Char(':') + i.title();
    say(QStringLiteral("items ") + parts.join(QLatin1Char('|')));
    for (const KivDropItem& i : shelf->items()) {
        const auto url = i.fileURL();
        if (!url)
            continue;
        const QString title = i.title(), path = url->toLocalFile();
        // Title and path are captured by value, because the callback may run after this loop has
        // ended.
        KivDropThumbnails::shared().load(*url, [title, path](const QImage& image) {
            say(QStringLiteral("thumb %1 %2 %3x%4")
                    .arg(title, KivDropThumbnails::shared().isPicture(path) ? QStringLiteral("picture") : QStringLiteral("icon"))
                    .arg(image.width())
                    .arg(image.height()));
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    hostClock().start();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    // Any other mode, even a missing one, opens a peer window and never creates a shelf.
    if (mode != QLatin1String("shelf")) {
        Peer peer(mode, args.value(2), args.value(3));
        peer.show();
        return app.exec();
    }

    auto* controller = new KivDropController;
    KivDropShelf* shelf = controller->show(std::nullopt, {}, std::nullopt, false);
    if (!shelf)
        return 2;
    // Connected after the shelf is shown, so reports cover changes from here on and not its
    // opening.
    QObject::connect(shelf, &KivDropShelf::itemsChanged, [shelf] { reportItems(shelf); });
    QObject::connect(shelf, &KivDropShelf::messageChanged, [shelf] {
        say(shelf->message() ? QStringLiteral("message ") + *shelf->message() : QStringLiteral("message-cleared"));
    });
    // Gives the window time to settle before its position is read. Rectangles are rounded outward
    // to whole pixels: x 10.4 with width 5.2 becomes x 10 with width 6.
    QTimer::singleShot(800, [shelf] {
        auto* view = shelf->window()->findChild<KivDropShelfView*>();
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        say(QStringLiteral("square ") + rectText(view->squareRect().toAlignedRect().translated(origin)));
        say(QStringLiteral("stack ") + rectText(view->stackRect().toAlignedRect().translated(origin)));
    });
    return app.exec();
}
