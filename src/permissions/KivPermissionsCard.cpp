/*
 * Holds the state of one shared card, its open flag and its focused kind, and emits changed()
 * after the fields are set.
 */
#include "permissions/KivPermissionsCard.h"

namespace quavelin {

KivPermissionsCard& KivPermissionsCard::shared()
{
    static KivPermissionsCard* instance = new KivPermissionsCard();
    return *instance;
}

void KivPermissionsCard::open(std::optional<KivPermissions::Kind> focus)
{
    KivPermissions& permissions = KivPermissions::shared();
    permissions.refresh();
    if (!focus) {
        const auto states = permissions.states();
        for (KivPermissions::Kind k : KivPermissions::allKinds)
            if (states.value(k, KivPermissions::State::missing) == KivPermissions::State::missing) {
                focus = k;
                break;
            }
    }
    // Stays empty when nothing is missing; a kind in state onFirstUse is not picked.
    m_focus = focus;
    m_open = true;
    emit changed();
}

void KivPermissionsCard::close()
{
    m_open = false;
    emit changed();
}

} // namespace quavelin
