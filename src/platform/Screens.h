#pragma once

#include "platform/ScreenGeometry.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QScreen;

namespace quavelin {

// One display, in bottom-left global coordinates.
struct ScreenInfo {
    QString name;
    QRectF frame;
    QRectF visibleFrame; // without panels and docks
    double scale = 1.0;
    quint32 number = 0;  // stable display number, 0 when unknown
    bool builtIn = false;

    bool operator==(const ScreenInfo&) const = default;
};

class Screens : public QObject {
    Q_OBJECT
public:
    static Screens& shared();
    static std::unique_ptr<Screens> makeDefault();

    // In the system's order; the first is the primary screen.
    virtual QList<ScreenInfo> screens() const = 0;
    // The screen with the active window, else the primary screen.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;
    // The conversion to and from Qt coordinates for the current layout.
    virtual ScreenGeometry geometry() const = 0;

    // The first screen whose frame holds the point (right and top edges are outside).
    std::optional<ScreenInfo> screenContaining(QPointF point) const;
    // The screen a Qt screen object stands for.
    std::optional<ScreenInfo> info(const QScreen* screen) const;

signals:
    void screensChanged();
};

class QtScreens final : public Screens {
    Q_OBJECT
public:
    QtScreens();
    QList<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;
    ScreenGeometry geometry() const override;
};

} // namespace quavelin
