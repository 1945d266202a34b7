#pragma once

#include <QObject>

namespace quavelin {

// The close-shelf and tool-on toasts, shown through the one presenter.
class KivDropCloseToast : public QObject {
    Q_OBJECT
public:
    static KivDropCloseToast& shared();

    // The presenter is presenting and its panel exists.
    bool isShowingToast() const;
    void dismiss();
};

} // namespace quavelin
