#pragma once

#include "ui/KivToastKind.h"
#include "ui/views/KivToastRootView.h"

#include <QImage>
#include <QUrl>

#include <optional>

namespace quavelin {

// The result toast: badge, title with detail or outcome lines, and the
// Receipt, "Show in Finder", Undo and close buttons it was given.
class KivDropResultToastRoot : public KivToastRootView {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString detail;
        bool success = true;
        QUrl reveal;
        QString icon;
        QImage image;
        bool canUndo = false;
        QString undoHelp = QStringLiteral("Undo this.");
        std::optional<KivDropOutcome> outcome;
        std::optional<QColor> tint;
        QString undoTitle;
        QString undoIcon;
        double displayScale = 1;
        std::function<void()> undoAction;
        std::function<void()> closeAction;
        std::function<void()> receiptAction; // empty: no Receipt button
        std::function<void()> revealAction;
        std::function<void(bool)> hoverChanged;
        // Told the card's laid-out width and the scale once, when first shown.
        std::function<void(double width, double scale)> firstShown;
    };

    explicit KivDropResultToastRoot(Content content, QWidget* parent = nullptr);

    // The width of the text column for this title and detail, 220 to 440.
    static double textWidth(const QString& title, const QString& detail);

    QSizeF cardSize() const override;
    // The colour of the badge symbol and, at 0.75, of the rim.
    QColor accent() const;
    const Content& content() const { return m_content; }

protected:
    QColor rimColor() const override;
    void paintRow(QPainter& painter) override;
    QList<Control> layoutControls() const override;
    void cardHoverChanged(bool hovering) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Layout {
        QRectF badge;
        QRectF column;
        QList<Control> controls;
        double width = 0;
    };
    Layout layout() const;
    double columnHeight(double width) const;
    bool showsDetail() const;

    Content m_content;
    bool m_reported = false;
};

} // namespace quavelin
