#include "mainwindow/QuavelinView.h"

#include "archive/KivArchiveCenter.h"
#include "mixer/MixerModel.h"
#include "platform/NotificationCenter.h"
#include "storage/StorageToolsModel.h"
#include "system/KeepAwakeController.h"
#include "system/SystemMonitor.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quavelin {

namespace {

struct SectionLook {
    const char* title;
    const char* symbol;
};
constexpr std::array<SectionLook, 6> sectionLooks = {{{"System", "cpu"},
                                                      {"Storage", "internaldrive"},
                                                      {"Volume", "speaker.wave.2.fill"},
                                                      {"Network", "network"},
                                                      {"Settings", "slider.horizontal.3"},
                                                      {"Tinkrels", "square.grid.2x2.fill"}}};

// Pages of the main view that are not sections, with the section they live in.
const QHash<QString, TrellanTab>& subPages()
{
    static const QHash<QString, TrellanTab> pages = {
        {QStringLiteral("keepawake"), TrellanTab::tinkrels}, {QStringLiteral("select-import"), TrellanTab::tinkrels},
        {QStringLiteral("select"), TrellanTab::tinkrels},    {QStringLiteral("drop"), TrellanTab::tinkrels},
        {QStringLiteral("archive"), TrellanTab::tinkrels},   {QStringLiteral("xdr"), TrellanTab::tinkrels},
        {QStringLiteral("windows"), TrellanTab::tinkrels},   {QStringLiteral("junk"), TrellanTab::storage},
        {QStringLiteral("clutter"), TrellanTab::storage},    {QStringLiteral("uninstaller"), TrellanTab::storage},
        {QStringLiteral("deep"), TrellanTab::storage},
    };
    return pages;
}

} // namespace

QuavelinView::QuavelinView(SystemMonitor& monitor, MixerModel& audio, KeepAwakeController& awake,
                           std::function<void()> onClose, std::function<void()> onQuit, QWidget* parent)
    : QWidget(parent), m_monitor(monitor), m_audio(audio), m_awake(awake), m_storage(std::make_unique<StorageToolsModel>()),
      m_onClose(std::move(onClose)), m_onQuit(std::move(onQuit))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    m_observers << nc.observe(QString::fromLatin1(goToNotification), this, [this](const Notification& n) {
        if (n.object.typeId() == QMetaType::QString)
            goTo(n.object.toString());
    });
    m_observers << nc.observe(QString::fromLatin1(openSettingsNotification), this,
                              [this](const Notification&) { goTo(QStringLiteral("drop")); });
    m_observers << nc.observe(QString::fromLatin1(layerAuditShowTabNotification), this, [this](const Notification& n) {
        if (n.object.typeId() != QMetaType::QString)
            return;
        if (auto tab = trellanTabFromRaw(n.object.toString()))
            select(*tab);
    });
    connect(&KivArchiveCenter::shared(), &KivArchiveCenter::pageRequestChanged, this,
            [this] { goTo(QStringLiteral("archive")); });
}

QuavelinView::~QuavelinView()
{
    for (quint64 t : std::as_const(m_observers))
        NotificationCenter::defaultCenter().remove(t);
}

void QuavelinView::select(TrellanTab tab)
{
    m_tab = tab;
    m_page = rawValue(tab);
    m_monitor.setPageDemands(tab == TrellanTab::system);
    m_monitor.applyDemand();
    m_audio.onVolumePage = (tab == TrellanTab::volume);
    update();
    emit pageChanged(m_page);
}

bool QuavelinView::goTo(const QString& page)
{
    if (auto tab = trellanTabFromRaw(page)) {
        select(*tab);
        return true;
    }
    auto it = subPages().constFind(page);
    if (it == subPages().constEnd())
        return false;
    select(*it);
    m_page = page;
    update();
    emit pageChanged(m_page);
    return true;
}

double QuavelinView::unit() const { return std::max(0.01, width() / 680.0); }

QRectF QuavelinView::railRect(int index) const
{
    const double u = unit();
    return QRectF(14 * u, (96 + index * 64) * u, 92 * u, 56 * u);
}

QRectF QuavelinView::closeRect() const
{
    const double u = unit();
    return QRectF(width() - 48 * u, 22 * u, 28 * u, 28 * u);
}

QRectF QuavelinView::quitRect() const
{
    const double u = unit();
    return QRectF(width() - 84 * u, 22 * u, 28 * u, 28 * u);
}

void QuavelinView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = unit();
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath shape;
    shape.addRoundedRect(all, 26 * u, 26 * u);
    p.fillPath(shape, KivTheme::bg0);
    p.setPen(QPen(KivTheme::white(0.08), 1));
    p.drawPath(shape);

    // Header
    QFont title(QStringLiteral("Inter"));
    title.setPixelSize(int(22 * u));
    title.setWeight(QFont::Black);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(24 * u, 18 * u, 400 * u, 36 * u), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quavelin"));
    SFSymbol::draw(p, QStringLiteral("power"), quitRect(), KivTheme::white(0.7));
    SFSymbol::draw(p, QStringLiteral("xmark"), closeRect(), KivTheme::white(0.7));

    // Rail
    QFont railFont(QStringLiteral("Inter"));
    railFont.setPixelSize(int(10 * u));
    railFont.setWeight(QFont::Bold);
    for (int i = 0; i < int(sectionLooks.size()); ++i) {
        const QRectF r = railRect(i);
        const bool current = int(m_tab) == i;
        if (current || m_hoverIndex == i) {
            QPainterPath pill;
            pill.addRoundedRect(r, 14 * u, 14 * u);
            p.fillPath(pill, current ? KivTheme::bg2 : KivTheme::bg1);
        }
        const QColor ink = current ? KivTheme::orangeLight : KivTheme::white(0.72);
        SFSymbol::draw(p, QString::fromLatin1(sectionLooks[i].symbol), QRectF(r.center().x() - 11 * u, r.top() + 8 * u, 22 * u, 22 * u), ink);
        p.setFont(railFont);
        p.setPen(ink);
        p.drawText(QRectF(r.left(), r.top() + 32 * u, r.width(), 16 * u), Qt::AlignCenter, QString::fromLatin1(sectionLooks[i].title));
    }

    // Page canvas
    const QRectF canvas(120 * u, 80 * u, width() - 140 * u, height() - 100 * u);
    QPainterPath card;
    card.addRoundedRect(canvas, 20 * u, 20 * u);
    p.fillPath(card, KivTheme::bg1);
}

void QuavelinView::mousePressEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    if (closeRect().contains(pos)) {
        if (m_onClose)
            m_onClose();
        return;
    }
    if (quitRect().contains(pos)) {
        if (m_onQuit)
            m_onQuit();
        return;
    }
    for (int i = 0; i < int(sectionLooks.size()); ++i) {
        if (railRect(i).contains(pos)) {
            select(TrellanTab(i));
            return;
        }
    }
    QWidget::mousePressEvent(e);
}

void QuavelinView::mouseMoveEvent(QMouseEvent* e)
{
    int hover = -1;
    for (int i = 0; i < int(sectionLooks.size()); ++i)
        if (railRect(i).contains(e->position()))
            hover = i;
    if (hover != m_hoverIndex) {
        m_hoverIndex = hover;
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void QuavelinView::leaveEvent(QEvent* e)
{
    m_hoverIndex = -1;
    update();
    QWidget::leaveEvent(e);
}

} // namespace quavelin
