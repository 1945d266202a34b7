#pragma once

#include "ui/views/KivToastRootView.h"

#include <QPointer>

namespace quavelin {

class KivDropProgressToastModel;
class KivProgressLine;

// The progress toast: a gold ring badge, title, detail and bar, and a Cancel
// button while the model has a cancel action. It follows its model.
class KivDropProgressToastRoot : public KivToastRootView {
    Q_OBJECT
public:
    KivDropProgressToastRoot(KivDropProgressToastModel* model, double displayScale, QWidget* parent = nullptr);

    QSizeF cardSize() const override;
    KivProgressLine* progressLine() const { return m_line; }

protected:
    QColor rimColor() const override;
    void paintRow(QPainter& painter) override;
    QList<Control> layoutControls() const override;

private:
    void modelChanged();

    QPointer<KivDropProgressToastModel> m_model;
    KivProgressLine* m_line;
    bool m_hadCancel = false;
};

} // namespace quavelin
