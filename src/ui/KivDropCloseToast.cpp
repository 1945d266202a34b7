#include "ui/KivDropCloseToast.h"

#include "ui/KivDropActionToast.h"

namespace quavelin {

KivDropCloseToast& KivDropCloseToast::shared()
{
    static KivDropCloseToast* instance = new KivDropCloseToast();
    return *instance;
}

bool KivDropCloseToast::isShowingToast() const { return KivDropActionToast::shared().isPresenting(); }

void KivDropCloseToast::dismiss() { KivDropActionToast::shared().dismiss(); }

} // namespace quavelin
