#pragma once

#include "ui/KivAnimation.h"
#include "ui/KivSheen.h"
#include "ui/UISoundFeedback.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quavelin {

struct KivDrawnButton;
class KivDrawnControls;
class KivHoverHelp;

struct KivPillSegment {
    QString id{};
    QString title{};
    std::optional<QString> icon{};
    QColor fill{};
    QColor edge{};
    std::optional<QString> explanation{};
    bool operator==(const KivPillSegment&) const = default;
};

// A segmented control of capsules: a dark track, a hover plate per segment
// and a selection plate in the selected segment's colours that slides to a
// newly selected segment. The caller owns the selection: a click reports
// the segment's id and the caller sets selectedID.
class KivSegmentedPill : public QWidget {
    Q_OBJECT
public:
    using SelectionSound = std::function<std::optional<UISound>(const QString&)>;
    using Action = std::function<void(const QString&)>;

    KivSegmentedPill(std::vector<KivPillSegment> segments, const QString& selectedID, double height, const QColor& outerEdge,
                     double outerLineWidth, SelectionSound selectionSound, std::optional<UISound> buttonSound, Action action,
                     QWidget* parent = nullptr);

    const std::vector<KivPillSegment>& segments() const { return m_segments; }
    void setAction(Action action) { m_action = std::move(action); }
    void setSegments(std::vector<KivPillSegment> segments);
    QString selectedID() const { return m_selectedID; }
    // The caller's selection changed: the plate slides there.
    void setSelectedID(const QString& id);
    std::optional<QString> hoveredID() const { return m_hoveredID; }
    // The position of the first segment with the selected id (0 when none).
    int selectedIndex() const;
    double segmentWidth() const;
    // The selection plate's rectangle now (while it slides, where it is).
    QRectF selectionPlate() const;
    QAbstractButton* segmentButton(int index) const;
    KivSheen sheen() const;

    QSize sizeHint() const override;

    // The pieces of its face, for a pill drawn by another view.
    static QRectF segmentRect(const QRectF& bounds, size_t count, size_t index, double height);
    static void paintTrack(QPainter& painter, const QRectF& bounds, const std::vector<KivPillSegment>& segments, int selected,
                           double platePosition, double height, const std::function<double(size_t)>& hover);
    static void paintLabel(QPainter& painter, const KivPillSegment& segment, const QRectF& rect);
    static void paintBorder(QPainter& painter, const QRectF& bounds, const QColor& edge, double lineWidth);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class SegmentButton;
    friend class SegmentButton;
    void rebuild();
    void layoutButtons();
    void hoverChanged(int index, bool entered);
    void clicked(int index);
    double plateLeading(int index) const;

    std::vector<KivPillSegment> m_segments;
    QString m_selectedID;
    double m_height;
    QColor m_outerEdge;
    double m_outerLineWidth;
    SelectionSound m_selectionSound;
    std::optional<UISound> m_buttonSound;
    Action m_action;
    std::optional<QString> m_hoveredID;
    std::vector<SegmentButton*> m_buttons;
    std::vector<std::unique_ptr<KivAnimatedValue>> m_hover; // per segment, 0...1
    KivAnimatedValue m_plate{0};                            // the plate's position in segments
};

// A segmented pill that a host paints itself, on a scaled canvas: the same
// track, plates, sliding selection and border, each segment a drawn control
// named "<name>/<id>" with the widget's press, hover, haptic and help.
class KivSegmentedPillFace : public QObject {
    Q_OBJECT
public:
    KivSegmentedPillFace(std::vector<KivPillSegment> segments, const QString& selectedID, double height, const QColor& outerEdge,
                         double outerLineWidth, KivSegmentedPill::SelectionSound selectionSound,
                         std::optional<UISound> buttonSound, KivSegmentedPill::Action action, QString name,
                         QObject* parent = nullptr);

    QString selectedID() const { return m_selectedID; }
    void setSelectedID(const QString& id);
    int selectedIndex() const;
    QString controlName(const QString& id) const;
    QRectF selectionPlate(const QRectF& bounds) const;
    double height() const { return m_height; }

    // The segments as drawn controls in `bounds` (host drawing coordinates).
    QList<KivDrawnButton> controls(const QRectF& bounds) const;
    // Track, plates, the segments' labels through `drawn`, then the border.
    void paint(QPainter& painter, const QRectF& bounds, KivDrawnControls& drawn) const;

    // Called while the selection plate moves.
    std::function<void()> changed;

private:
    std::vector<KivPillSegment> m_segments;
    QString m_selectedID;
    double m_height;
    QColor m_outerEdge;
    double m_outerLineWidth;
    KivSegmentedPill::SelectionSound m_selectionSound;
    std::optional<UISound> m_buttonSound;
    KivSegmentedPill::Action m_action;
    QString m_name;
    KivAnimatedValue m_plate{0};
};

// The small On/Off switch: a segmented pill of "Off" and "On".
class KivMiniSwitch : public KivSegmentedPill {
    Q_OBJECT
public:
    static const std::vector<KivPillSegment>& segmentsList();

    KivMiniSwitch(bool isOn, bool compact, const QString& accessibilityTitle, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    // Sets the state as the caller's binding changed it (no signal).
    void setOn(bool on);

signals:
    // The user switched it.
    void toggled(bool on);

protected:
    KivMiniSwitch(std::vector<KivPillSegment> segments, bool isOn, double height, double width, const QString& title,
                  QWidget* parent);
    void choose(const QString& id);

private:
    bool m_on;
};

// The wide On/Off switch with icons and hover help.
class KivEnableRail : public KivMiniSwitch {
    Q_OBJECT
public:
    KivEnableRail(bool isOn, const QString& title, const QString& explanation, QWidget* parent = nullptr);
};

} // namespace quavelin
