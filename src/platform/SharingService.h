#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quavelin {

// Sending files and text to another person through a service of the desktop.
class SharingService {
public:
    enum class Target { airDrop, messages, mail };
    // Called on the main thread with the sentence saying why nothing opened, or none.
    using Done = std::function<void(std::optional<QString> problem)>;

    virtual ~SharingService() = default;
    static SharingService& shared();
    static std::unique_ptr<SharingService> makeDefault();

    // Why the target cannot be used on this computer; none when it can.
    virtual std::optional<QString> unavailable(Target target) = 0;
    // Hands the files and texts to the target; returns at once.
    virtual void share(Target target, const QList<QUrl>& files, const QStringList& texts, Done done) = 0;
};

// AirDrop and Messages have no counterpart here; Mail opens the user's mail
// program with the files attached, through xdg-email.
class LinuxSharingService final : public SharingService {
public:
    static constexpr const char* xdgEmail = "/usr/bin/xdg-email";
    static constexpr const char* mailtoType = "x-scheme-handler/mailto";

    std::optional<QString> unavailable(Target target) override;
    void share(Target target, const QList<QUrl>& files, const QStringList& texts, Done done) override;

    // The arguments of xdg-email for these files and texts.
    static QStringList mailArguments(const QList<QUrl>& files, const QStringList& texts);
};

} // namespace quavelin
