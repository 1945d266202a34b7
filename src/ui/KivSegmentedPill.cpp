/*
 * Draws and drives a row of equal-width capsule segments with a sliding selection plate, either as
 * a widget with a child button per segment or as an object that a host paints. Both forms hold the
 * segments, the selected id and an animated plate position, and both paint through the same static
 * functions. A click plays an optional cue and calls the action with the segment's id; the plate
 * moves once setSelectedID() is called. The On/Off switches close that loop themselves by passing
 * their own clicks back to setSelectedID().
 */
#include "ui/KivSegmentedPill.h"

#include "ui/KivDrawnControls.h"
#include "ui/KivHaptics.h"
#include "ui/KivHoverHelp.h"
#include "ui/KivHoverTracker.h"
#include "ui/KivPressStyle.h"
#include "ui/KivSoundCue.h"
#include "ui/KivSurfaceEffect.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quavelin {

namespace {

QPainterPath capsulePath(const QRectF& r)
{
    QPainterPath p;
    const double radius = std::max(0.0, std::min(r.width(), r.height()) / 2);
    p.addRoundedRect(r, radius, radius);
    return p;
}

// The centre stays put apart from the raise, which is subtracted because y grows downwards. A 100
// by 20 plate at scale 1.025 and raise 1 becomes 102.5 by 20.5, its top 1.25 higher and its bottom
// 0.75 higher.
QRectF scaledAbout(const QRectF& r, double s, double raise)
{
    QRectF out(0, 0, r.width() * s, r.height() * s);
    out.moveCenter(r.center() - QPointF(0, raise));
    return out;
}

KivCurve hoverCurve() { return KivCurve::easeOut(0.18); }

} // namespace

// Click target and label of one segment; the pill paints the plates beneath it. It looks up its
// segment by index at each paint, so a new segment list has to go through rebuild(), which
// replaces the buttons.
class KivSegmentedPill::SegmentButton : public QAbstractButton {
public:
    SegmentButton(KivSegmentedPill* pill, int index) : QAbstractButton(pill), m_pill(pill), m_index(index)
    {
        setFocusPolicy(Qt::NoFocus);
        const auto& seg = pill->m_segments[size_t(index)];
        setAccessibleName(seg.title);
        KivPressStyle::apply(this, true, !pill->m_buttonSound.has_value());
        kivHoverHelp(this, seg.explanation, Qt::AlignTop | Qt::AlignLeft);
        kivOnHover(this, [this](bool entered) { m_pill->hoverChanged(m_index, entered); });
        connect(this, &QAbstractButton::clicked, this, [this] { m_pill->clicked(m_index); });
    }

    // The label grows and rises while its segment is hovered.
    void setHoverProgress(double h)
    {
        // Scale and rise match those paintTrack() gives the plate, so label and plate move as one.
        KivSurfaceEffect::of(this)->setTransform(KivSurfaceSlot::hover, {kivMix(1, 1.025, h), 0, QPointF(0, -h)});
    }

protected:
    bool hitButton(const QPoint& pos) const override { return capsulePath(QRectF(rect())).contains(QPointF(pos)); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        KivSegmentedPill::paintLabel(p, m_pill->m_segments[size_t(m_index)], QRectF(rect()));
    }

private:
    KivSegmentedPill* m_pill;
    int m_index;
};

KivSegmentedPill::KivSegmentedPill(std::vector<KivPillSegment> segments, const QString& selectedID, double height,
                                   const QColor& outerEdge, double outerLineWidth, SelectionSound selectionSound,
                                   std::optional<UISound> buttonSound, Action action, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_selectedID(selectedID), m_height(height), m_outerEdge(outerEdge),
      m_outerLineWidth(outerLineWidth), m_selectionSound(std::move(selectionSound)), m_buttonSound(buttonSound),
      m_action(std::move(action))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
    m_plate.onChange = [this] { update(); };
    // The outer border lies over the segments' labels.
    KivSurfaceEffect::of(this)->setLayer(KivSurfaceSlot::control,
                                         {{},
                                          [this](QPainter& p, const QRectF& bounds) { paintBorder(p, bounds, m_outerEdge, m_outerLineWidth); },
                                          QMarginsF()});
    rebuild();
}

void KivSegmentedPill::setSegments(std::vector<KivPillSegment> segments)
{
    if (segments == m_segments)
        return;
    m_segments = std::move(segments);
    rebuild();
}

// Throws away the buttons and hover values and builds one of each per segment, so m_buttons,
// m_hover and m_segments share their indexes. The hovered id is forgotten too, since it may have
// left the list.
void KivSegmentedPill::rebuild()
{
    for (SegmentButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    m_hover.clear();
    m_hoveredID.reset();
    for (size_t i = 0; i < m_segments.size(); ++i) {
        m_buttons.push_back(new SegmentButton(this, int(i)));
        auto value = std::make_unique<KivAnimatedValue>(0);
        value->onChange = [this, i] {
            if (i < m_buttons.size())
                m_buttons[i]->setHoverProgress(m_hover[i]->value());
            update();
        };
        m_hover.push_back(std::move(value));
    }
    // Placed directly, not slid: positions in the old list mean nothing in the new one.
    m_plate.setValue(selectedIndex());
    // Geometry comes first so that no button shows at a default place. The explicit show() is
    // needed because Qt leaves a child hidden when it is added to a parent that is already
    // visible.
    layoutButtons();
    for (SegmentButton* b : m_buttons)
        b->show();
    update();
}

// An unknown id and an empty list both give 0, so callers check that a segment exists before
// indexing with the result.
int KivSegmentedPill::selectedIndex() const
{
    for (size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].id == m_selectedID)
            return int(i);
    return 0;
}

void KivSegmentedPill::setSelectedID(const QString& id)
{
    if (id == m_selectedID)
        return;
    // The id is kept even when no segment has it; the plate then goes to segment 0. The action is
    // not called, so an action may call this without looping.
    m_selectedID = id;
    m_plate.animateTo(selectedIndex(), KivTheme::pillSlide());
    update();
}

double KivSegmentedPill::segmentWidth() const { return m_segments.empty() ? 0 : width() / double(m_segments.size()); }

double KivSegmentedPill::plateLeading(int index) const { return segmentWidth() * index + 4; }

// The plate sits 4 inside its segment on each side. At width 300 with three segments and height
// 30, a plate halfway between the first two (0.5) is at x 54, 92 wide and 22 high.
QRectF KivSegmentedPill::selectionPlate() const
{
    const double w = segmentWidth();
    return {w * m_plate.value() + 4, 4, std::max(w - 8, 1.0), m_height - 8};
}

QAbstractButton* KivSegmentedPill::segmentButton(int index) const
{
    return index >= 0 && size_t(index) < m_buttons.size() ? m_buttons[size_t(index)] : nullptr;
}

KivSheen KivSegmentedPill::sheen() const
{
    const int i = selectedIndex();
    return kivSheen(m_hoveredID && size_t(i) < m_segments.size() && *m_hoveredID == m_segments[size_t(i)].id, 999, 0.37, 1.4);
}

// Every segment gets the width of the widest one. 17 is the icon's 11 plus the gap of 6 from
// paintLabel(). Two segments without icons and a widest title of 40 ask for (40 + 28) * 2 = 136;
// an empty pill counts as one segment.
QSize KivSegmentedPill::sizeHint() const
{
    const QFontMetricsF fm(KivTheme::font(11, QFont::Bold));
    double widest = 0;
    for (const auto& s : m_segments)
        widest = std::max(widest, fm.horizontalAdvance(s.title) + (s.icon ? 17 : 0));
    return {int(std::ceil((widest + 28) * double(std::max<size_t>(1, m_segments.size())))), int(std::ceil(m_height))};
}

void KivSegmentedPill::resizeEvent(QResizeEvent*) { layoutButtons(); }

void KivSegmentedPill::layoutButtons()
{
    const double w = segmentWidth();
    // toAlignedRect() rounds outwards, so neighbours can share a pixel column: at width 100 with
    // three segments the first button covers 0 to 33 and the second starts at 33.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(QRectF(w * double(i), 4, w, m_height - 8).toAlignedRect());
}

void KivSegmentedPill::hoverChanged(int index, bool entered)
{
    const QString id = m_segments[size_t(index)].id;
    if (entered) {
        KivHaptics::play(KivHaptics::Level::tick);
        m_hoveredID = id;
    } else if (m_hoveredID == id) {
        // Only when it still names this segment: the next one may have
        // reported its entry first.
        m_hoveredID.reset();
    }
    for (size_t i = 0; i < m_hover.size(); ++i)
        m_hover[i]->animateTo(m_hoveredID == m_segments[i].id ? 1 : 0, hoverCurve());
    // Drawn above its siblings while hovered, so its grown plates and tooltip stay uncovered.
    if (m_hoveredID)
        raise();
    update();
}

// Reports the click without touching m_selectedID or the plate. A click on the segment already
// selected is reported as well.
void KivSegmentedPill::clicked(int index)
{
    const QString id = m_segments[size_t(index)].id;
    if (m_selectionSound)
        if (auto cue = m_selectionSound(id))
            KivSoundCue::play(*cue);
    if (m_action)
        m_action(id);
}

void KivSegmentedPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The index already names the new selection while the plate value is still a fraction between
    // segments, so the plate takes the new colours at the start of its slide. Qt paints the child
    // buttons afterwards, which puts the labels over the plates.
    paintTrack(p, QRectF(rect()), m_segments, selectedIndex(), m_plate.value(), m_height,
               [this](size_t i) { return m_hover[i]->value(); });
}

QRectF KivSegmentedPill::segmentRect(const QRectF& bounds, size_t count, size_t index, double height)
{
    const double w = count == 0 ? 0 : bounds.width() / double(count);
    return {bounds.left() + w * double(index), bounds.top() + 4, w, height - 8};
}

// Paints the track, then a plate for each segment, then the selection plate on top. `selected`
// must index a segment unless the list is empty; `platePosition` counts in segment widths and may
// be fractional.
void KivSegmentedPill::paintTrack(QPainter& p, const QRectF& bounds, const std::vector<KivPillSegment>& segments,
                                  int selected, double platePosition, double height, const std::function<double(size_t)>& hover)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsulePath(bounds), KivTheme::black(0.24));

    const double w = segments.empty() ? 0 : bounds.width() / double(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        const double h = hover(i);
        QRectF plate(bounds.left() + w * double(i) + 4, bounds.top() + 4, std::max(w - 8, 0.0), height - 8);
        // The selected segment's plate is raised with the selection plate instead.
        const double lift = int(i) == selected ? 0 : h;
        plate = scaledAbout(plate, kivMix(1, 1.025, lift), lift);
        const QPainterPath path = capsulePath(plate);
        p.fillPath(path, KivTheme::white(kivMix(0.025, 0.09, h)));
        p.strokePath(path, QPen(KivTheme::white(kivMix(0.19, 0.38, h)), 2));
    }

    if (!segments.empty()) {
        const auto& seg = segments[size_t(selected)];
        const double h = hover(size_t(selected));
        const QRectF resting(bounds.left() + w * platePosition + 4, bounds.top() + 4, std::max(w - 8, 1.0), height - 8);
        const QPainterPath path = capsulePath(scaledAbout(resting, kivMix(1, 1.025, h), h));
        p.fillPath(path, seg.fill);
        p.strokePath(path, QPen(seg.edge, 2));
    }
    p.restore();
}

// Centres icon, gap and title as one group. In a segment 100 wide, an icon with a title of 40
// totals 57, so the icon starts at 21.5 and the title at 38.5.
void KivSegmentedPill::paintLabel(QPainter& p, const KivPillSegment& seg, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = KivTheme::font(11, QFont::Bold);
    const QFontMetricsF fm(f);
    const double iconW = seg.icon ? 11 : 0;
    const double gap = seg.icon && !seg.title.isEmpty() ? 6 : 0;
    const double titleW = fm.horizontalAdvance(seg.title);
    const double total = iconW + gap + titleW;
    double x = r.left() + (r.width() - total) / 2;
    const double midY = r.center().y();
    if (seg.icon) {
        SFSymbol::draw(p, *seg.icon, QRectF(x, midY - 5.5, 11, 11), Qt::white, QFont::Bold);
        x += iconW + gap;
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, r.top(), titleW + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, seg.title);
    p.restore();
}

void KivSegmentedPill::paintBorder(QPainter& p, const QRectF& bounds, const QColor& edge, double lineWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double lw = lineWidth;
    // A stroke is centred on its path, so the path is pulled in by half the line width to keep the
    // border within the bounds.
    p.strokePath(capsulePath(bounds.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2)), QPen(edge, lw));
    p.restore();
}

KivSegmentedPillFace::KivSegmentedPillFace(std::vector<KivPillSegment> segments, const QString& selectedID, double height,
                                           const QColor& outerEdge, double outerLineWidth,
                                           KivSegmentedPill::SelectionSound selectionSound, std::optional<UISound> buttonSound,
                                           KivSegmentedPill::Action action, QString name, QObject* parent)
    : QObject(parent), m_segments(std::move(segments)), m_selectedID(selectedID), m_height(height), m_outerEdge(outerEdge),
      m_outerLineWidth(outerLineWidth), m_selectionSound(std::move(selectionSound)), m_buttonSound(buttonSound),
      m_action(std::move(action)), m_name(std::move(name))
{
    m_plate.setValue(selectedIndex());
    m_plate.onChange = [this] {
        if (changed)
            changed();
    };
}

int KivSegmentedPillFace::selectedIndex() const
{
    for (size_t i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].id == m_selectedID)
            return int(i);
    return 0;
}

void KivSegmentedPillFace::setSelectedID(const QString& id)
{
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    m_plate.animateTo(selectedIndex(), KivTheme::pillSlide());
    // Reported at once as well as through m_plate, because the selected colours switch with the
    // index, before the plate has moved.
    if (changed)
        changed();
}

// paint() looks up hover progress by this name, so controls() must give the button the same one.
// Face "mode" and id "on" make "mode/on".
QString KivSegmentedPillFace::controlName(const QString& id) const { return m_name + QLatin1Char('/') + id; }

QRectF KivSegmentedPillFace::selectionPlate(const QRectF& bounds) const
{
    const double w = m_segments.empty() ? 0 : bounds.width() / double(m_segments.size());
    return {bounds.left() + w * m_plate.value() + 4, bounds.top() + 4, std::max(w - 8, 1.0), m_height - 8};
}

QList<KivDrawnButton> KivSegmentedPillFace::controls(const QRectF& bounds) const
{
    QList<KivDrawnButton> out;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const KivPillSegment seg = m_segments[i];
        KivDrawnButton b;
        b.name = controlName(seg.id);
        b.rect = KivSegmentedPill::segmentRect(bounds, m_segments.size(), i, m_height);
        b.shape = KivDrawnButton::Shape::capsule;
        b.playsClick = true;
        b.silent = !m_buttonSound.has_value();
        b.hover.scale = 1.025;
        b.hover.rise = 1;
        b.hover.curve = hoverCurve();
        b.hover.haptic = KivHaptics::Level::tick;
        b.help = seg.explanation;
        // The host may keep a button longer than the face lives; the guarded pointer then turns
        // its action into nothing.
        QPointer<const KivSegmentedPillFace> self = this;
        b.action = [self, id = seg.id] {
            if (!self)
                return;
            if (self->m_selectionSound)
                if (auto cue = self->m_selectionSound(id))
                    KivSoundCue::play(*cue);
            if (self->m_action)
                self->m_action(id);
        };
        b.face = [seg](QPainter& p, const QRectF& r) { KivSegmentedPill::paintLabel(p, seg, r); };
        out.push_back(b);
    }
    return out;
}

void KivSegmentedPillFace::paint(QPainter& p, const QRectF& bounds, KivDrawnControls& drawn) const
{
    auto hover = [&](size_t i) { return drawn.hoverProgress(controlName(m_segments[i].id)); };
    KivSegmentedPill::paintTrack(p, bounds, m_segments, selectedIndex(), m_plate.value(), m_height, hover);
    for (const KivDrawnButton& segment : controls(bounds))
        drawn.paint(p, segment);
    KivSegmentedPill::paintBorder(p, bounds, m_outerEdge, m_outerLineWidth);
}

// Built on the first call and shared after that. "Off" has to stay first: KivEnableRail takes
// colours by position, and an unknown id selects index 0.
const std::vector<KivPillSegment>& KivMiniSwitch::segmentsList()
{
    static const std::vector<KivPillSegment> segments = {
        {QStringLiteral("off"), QStringLiteral("Off"), std::nullopt, QColor(85, 86, 91), QColor(133, 134, 139), std::nullopt},
        {QStringLiteral("on"), QStringLiteral("On"), std::nullopt, KivTheme::orange, KivTheme::orangeLight, std::nullopt},
    };
    return segments;
}

namespace {

// Reads as its title with the value "On" or "Off".
class SwitchAccessible final : public QAccessibleWidget {
public:
    explicit SwitchAccessible(KivMiniSwitch* sw) : QAccessibleWidget(sw, QAccessible::Button), m_switch(sw) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return m_switch->isOn() ? QStringLiteral("On") : QStringLiteral("Off");
        return QAccessibleWidget::text(t);
    }

private:
    KivMiniSwitch* m_switch;
};

// Returning null leaves the object to Qt's other factories. The cast also accepts subclasses, so
// KivEnableRail reads the same way.
QAccessibleInterface* switchFactory(const QString&, QObject* object)
{
    if (auto* sw = qobject_cast<KivMiniSwitch*>(object))
        return new SwitchAccessible(sw);
    return nullptr;
}

// Chosen by the clicked side and not by a change of state: clicked() plays it before choose()
// finds out whether the switch moves.
std::optional<UISound> switchCue(const QString& id) { return id == QLatin1String("on") ? UISound::toggleOn : UISound::toggleOff; }

} // namespace

KivMiniSwitch::KivMiniSwitch(bool isOn, bool compact, const QString& accessibilityTitle, QWidget* parent)
    : KivMiniSwitch(segmentsList(), isOn, compact ? 24 : 30, compact ? 78 : 104, accessibilityTitle, parent)
{
}

KivMiniSwitch::KivMiniSwitch(std::vector<KivPillSegment> segments, bool isOn, double height, double width, const QString& title,
                             QWidget* parent)
    : KivSegmentedPill(std::move(segments), isOn ? QStringLiteral("on") : QStringLiteral("off"), height, KivTheme::white(0.25), 2,
                       switchCue, std::nullopt, {}, parent),
      m_on(isOn)
{
    setFixedWidth(int(std::ceil(width)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    static const bool installed = [] {
        QAccessible::installFactory(switchFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(title);
    // Makes the switch own its selection: a click goes through clicked() to choose() and back into
    // setSelectedID().
    setAction([this](const QString& id) { choose(id); });
}

void KivMiniSwitch::setOn(bool on)
{
    m_on = on;
    setSelectedID(on ? QStringLiteral("on") : QStringLiteral("off"));
}

void KivMiniSwitch::choose(const QString& id)
{
    // Any id other than "on" means off. A click on the side already active ends here, with no
    // haptic and no signal.
    const bool wanted = id == QLatin1String("on");
    if (wanted == m_on)
        return;
    KivHaptics::play(KivHaptics::Level::click);
    // State first, then the signal, so a slot that asks isOn() gets the new value.
    setOn(wanted);
    emit toggled(wanted);
}

// The list is built in a lambda because the base constructor needs it before this object exists;
// it reuses the plain switch's colours and adds icons. The help belongs to the whole rail, so the
// segments carry no explanation.
KivEnableRail::KivEnableRail(bool isOn, const QString& title, const QString& explanation, QWidget* parent)
    : KivMiniSwitch(
          [] {
              const auto& base = KivMiniSwitch::segmentsList();
              return std::vector<KivPillSegment>{
                  {QStringLiteral("off"), QStringLiteral("Off"), QStringLiteral("power"), base[0].fill, base[0].edge, std::nullopt},
                  {QStringLiteral("on"), QStringLiteral("On"), QStringLiteral("checkmark"), base[1].fill, base[1].edge, std::nullopt}};
          }(),
          isOn, 34, 148, title, parent)
{
    kivHoverHelp(this, explanation, Qt::AlignTop | Qt::AlignRight);
}

} // namespace quavelin
