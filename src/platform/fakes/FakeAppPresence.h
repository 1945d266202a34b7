/*
 * Records activation policy changes and activation calls in public fields that tests can inspect.
 * Setting a policy appends to the history even when it is unchanged, and activate() counts calls
 * with a null widget too.
 */
#pragma once

#include "platform/AppPresence.h"

#include <QList>
#include <QWidget>

namespace quavelin {

class FakeAppPresence final : public AppPresence {
    Q_OBJECT
public:
    void setActivationPolicy(ActivationPolicy p) override
    {
        policy = p;
        history << p;
    }
    ActivationPolicy activationPolicy() const override { return policy; }
    void addAppWindow(QWidget*) override {}
    void activate(QWidget* w) override
    {
        ++activations;
        if (w)
            w->show();
    }

    ActivationPolicy policy = ActivationPolicy::accessory;
    QList<ActivationPolicy> history;
    int activations = 0;
};

} // namespace quavelin
