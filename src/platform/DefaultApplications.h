#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace quavelin {

// Which application the desktop opens a kind of file with, by MIME type and
// desktop-file id ("quavelin.desktop").
class DefaultApplications {
public:
    virtual ~DefaultApplications() = default;
    static DefaultApplications& shared();
    static std::unique_ptr<DefaultApplications> makeDefault();

    virtual std::optional<QString> defaultFor(const QString& mimeType) = 0;
    virtual bool setDefault(const QString& desktopId, const QString& mimeType) = 0;
    // Whether a desktop file of that id is installed.
    virtual bool isInstalled(const QString& desktopId) = 0;
};

// xdg-mime from xdg-utils, which writes the user's mimeapps.list the way the running desktop reads it.
class XdgDefaultApplications final : public DefaultApplications {
public:
    std::optional<QString> defaultFor(const QString& mimeType) override;
    bool setDefault(const QString& desktopId, const QString& mimeType) override;
    bool isInstalled(const QString& desktopId) override;
};

} // namespace quavelin
