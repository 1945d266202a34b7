#pragma once

#include <QImage>

#include <optional>

namespace quavelin {

// The maker's logo shown in the main panel's and the Advanced View's
// headers; none when the resource is missing.
inline std::optional<QImage>& quavelinBrandLogo()
{
    static std::optional<QImage> logo;
    return logo;
}

} // namespace quavelin
