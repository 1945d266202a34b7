/*
 * Reads the receiving switch from the user defaults, falling back to true.
 */
#include "workflows/KivDropWorkflowPreference.h"

#include "platform/UserDefaults.h"

namespace quavelin {

bool KivDropWorkflowPreference::isReceiving()
{
    return UserDefaults::standard().boolOr(QString::fromLatin1(receivingKey), true);
}

} // namespace quavelin
