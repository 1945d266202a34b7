/*
 * Shows the state of a model as a toast and repaints whenever the model changes or the bar slides.
 * The model's changed signal leads to modelChanged(), which passes the fraction to a hidden
 * KivProgressLine, reports a new card width if the cancel action came or went, and asks for a
 * repaint. paintRow() then reads the texts from the model and the sliding fraction from that line.
 * The model is held by a QPointer, so the toast can outlive it and then paints empty texts and no
 * button.
 */
#include "ui/views/KivDropProgressToastRoot.h"

#include "ui/KivDropProgressToastModel.h"
#include "ui/KivTheme.h"
#include "ui/SFSymbol.h"
#include "ui/views/KivToastPieces.h"
#include "ui/KivPillButton.h"
#include "ui/KivSpinningArc.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quavelin {

namespace {

constexpr double padding = 22;
constexpr double spacing = 14;

KivPillButtonOptions cancelPill(const QString& help)
{
    KivPillButtonOptions pill;
    pill.title = QStringLiteral("Cancel");
    pill.icon = QStringLiteral("xmark");
    pill.fill = QColor(52, 56, 62);
    pill.edge = KivTheme::withOpacity(KivTheme::red, 0.75);
    pill.fontSize = 11;
    pill.horizontalPadding = 16;
    pill.height = 34;
    pill.hoverScale = 1.035;
    pill.explanation = help;
    pill.silent = true;
    return pill;
}

QColor rim()
{
    QColor c = KivTheme::gold;
    c.setAlphaF(0.85f);
    return c;
}

} // namespace

KivDropProgressToastRoot::KivDropProgressToastRoot(KivDropProgressToastModel* model, double displayScale,
                                                   QWidget* parent)
    : KivToastRootView(displayScale, true, parent), m_model(model)
{
    setObjectName(QStringLiteral("KivDropProgressToastRoot"));
    // Kept hidden: it only holds the bar's animated fraction.
    m_line = new KivProgressLine(model ? model->fraction() : std::nullopt, KivTheme::gold, KivTheme::white(0.14), this);
    m_line->hide();
    // A hidden widget gets no paint events, so its own update() shows nothing. This signal is what
    // repaints the toast on each step of the slide.
    connect(m_line, &KivProgressLine::needsRedraw, this, qOverload<>(&QWidget::update));
    m_hadCancel = model && model->cancel();
    if (model)
        connect(model, &KivDropProgressToastModel::changed, this, &KivDropProgressToastRoot::modelChanged);
}

void KivDropProgressToastRoot::modelChanged()
{
    if (!m_model)
        return;
    m_line->setFraction(m_model->fraction());
    // The card is 540 wide with a cancel action and 440 without. Comparing with the last known
    // state means the geometry signal goes out only when that width really changes, not on every
    // step of progress.
    const bool hasCancel = bool(m_model->cancel());
    if (hasCancel != m_hadCancel) {
        m_hadCancel = hasCancel;
        emit cardGeometryChanged();
    }
    drawnControls()->refresh();
    update();
}

QSizeF KivDropProgressToastRoot::cardSize() const
{
    return {(m_model && m_model->cancel()) ? 540.0 : 440.0, cardHeight};
}

QColor KivDropProgressToastRoot::rimColor() const { return rim(); }

QList<KivToastRootView::Control> KivDropProgressToastRoot::layoutControls() const
{
    if (!m_model || !m_model->cancel())
        return {};
    const KivPillButtonOptions pill = cancelPill(m_model->cancelHelp());
    const QSizeF size = KivPillButton::naturalSize(pill);
    const QRectF rect(cardSize().width() - padding - size.width(), cardHeight / 2 - size.height() / 2, size.width(),
                      size.height());
    // The action captures a guarded pointer to the model and not the toast, so a click after the
    // model is gone does nothing.
    QPointer<KivDropProgressToastModel> model = m_model;
    return {KivPillButton::drawn(QStringLiteral("Cancel"), pill, rect, [model] {
        if (model && model->cancel()) {
            // Call a local copy, so that the callable stays alive even if running it makes the
            // model drop or replace its cancel action.
            const auto cancel = model->cancel();
            cancel();
        }
    })};
}

void KivDropProgressToastRoot::paintRow(QPainter& p)
{
    const double mid = cardHeight / 2;
    // Badge: faint ring, arc, wand.
    const QRectF badge(padding, mid - 13, 26, 26);
    QColor faint = KivTheme::gold;
    faint.setAlphaF(0.25f);
    p.setPen(QPen(faint, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(badge);
    KivSpinningArc::paint(p, badge, KivTheme::gold, 3);
    SFSymbol::draw(p, QStringLiteral("wand.and.stars"), QRectF(badge.center().x() - 5, badge.center().y() - 5, 10, 10),
                   KivTheme::gold, QFont::Bold);

    // Text column, taking what is left beside the badge and the button.
    const QList<Control> controls = layoutControls();
    const double left = badge.right() + spacing;
    // Text ends one spacing before the button, or at the card's padding without one. With no
    // button that is 440 - 22 = 418, and from a left edge of 62 the width is 356.
    const double right = controls.isEmpty() ? cardSize().width() - padding : controls.first().rect.left() - spacing;
    const double width = std::max(0.0, right - left);
    const QFont tf = KivToastType::title(), df = KivToastType::detail();
    const QFontMetricsF tm(tf), dm(df);
    const double height = tm.height() + 6 + dm.height() + 6 + 5;
    double y = mid - height / 2 - 1.25;
    const QString title = m_model ? m_model->title() : QString();
    const QString detail = m_model ? m_model->detail() : QString();
    p.setFont(tf);
    p.setPen(Qt::white);
    p.drawText(QRectF(left, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title, Qt::ElideRight, width));
    y += tm.height() + 6;
    p.setFont(df);
    p.setPen(KivToastType::detailColor());
    p.drawText(QRectF(left, y, width, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               dm.elidedText(detail, Qt::ElideMiddle, width));
    y += dm.height() + 6;
    // Takes shownFraction() and not the model's value, which would make the bar jump instead of
    // slide.
    KivProgressLine::paint(p, QRectF(left, y, width, 5), m_line->shownFraction(), KivTheme::gold, KivTheme::white(0.14));
}

} // namespace quavelin
