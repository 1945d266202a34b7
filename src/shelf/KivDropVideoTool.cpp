/*
 * Words the result of a video tool as a title plus a closure that builds a sentence around the
 * subject it is given.
 */
#include "shelf/KivDropVideoTool.h"

namespace quavelin {

namespace {

// 0.5 reads as "½"; anything else as %g writes it (2.0 gives "2").
QString speedText(double factor)
{
    // An exact comparison works here, because 0.5 has an exact binary form.
    if (factor == 0.5)
        return QStringLiteral("½");
    return QString::number(factor, 'g', 6); // %g, whatever the locale
}

} // namespace

KivDropJobStory KivDropVideoTool::story() const
{
    switch (m_kind) {
    case Kind::removeAudio:
        return {QStringLiteral("Sound removed"), [](const QString& s) { return QStringLiteral("Took the sound out of ") + s; }};
    case Kind::saveFrame:
        return {QStringLiteral("Frame saved"), [](const QString& s) { return QStringLiteral("Saved a still frame from ") + s; }};
    case Kind::speed: {
        const QString n = speedText(m_factor);
        // Factor 2 gives "Sped up" and "2× speed", 0.5 gives "Slowed down" and "½× speed". The
        // closure holds its own copy of the text, so it does not depend on the tool living on.
        return {m_factor > 1 ? QStringLiteral("Sped up") : QStringLiteral("Slowed down"),
                [n](const QString& s) { return QStringLiteral("Made ") + s + QStringLiteral(" play at ") + n + QStringLiteral("× speed"); }};
    }
    }
    return {QString(), {}};
}

} // namespace quavelin
