/*
 * Builds the one error whose message is fixed, the cancellation.
 */
#include "shelf/KivDropActionError.h"

namespace quavelin {

KivDropActionError KivDropActionError::cancelled()
{
    return {Kind::cancelled, QStringLiteral("The operation was cancelled.")};
}

} // namespace quavelin
