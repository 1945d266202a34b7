/*
 * Queries and sets the default handler of a MIME type by running xdg-mime, and finds installed
 * desktop files by looking on disk. Both tool calls go through runXdgMime, which returns nothing
 * when the runner gives no result; a tool that ran but failed is left for the callers to detect
 * with succeeded().
 */
#include "platform/DefaultApplications.h"

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>

namespace quavelin {

namespace {

const QString xdgMime = QStringLiteral("/usr/bin/xdg-mime");

std::optional<ProcessResult> runXdgMime(const QStringList& args)
{
    ProcessRequest request(xdgMime, args);
    request.timeoutSeconds = 10;
    // The tool reads and writes the same folders as the rest of the application.
    request.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Paths::configHome());
    request.environment.insert(QStringLiteral("XDG_DATA_HOME"), Paths::dataHome());
    auto r = ProcessRunner::shared().run(request);
    if (!r)
        return std::nullopt;
    return *r;
}

} // namespace

DefaultApplications& DefaultApplications::shared() { return Platform::current().service<DefaultApplications>(); }

std::unique_ptr<DefaultApplications> DefaultApplications::makeDefault() { return std::make_unique<XdgDefaultApplications>(); }

std::optional<QString> XdgDefaultApplications::defaultFor(const QString& mimeType)
{
    auto r = runXdgMime({QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!r || !r->succeeded())
        return std::nullopt;
    // Trimming strips the line end after the id; blank output from a successful run counts as no
    // default.
    const QString id = QString::fromUtf8(r->standardOutput).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

bool XdgDefaultApplications::setDefault(const QString& desktopId, const QString& mimeType)
{
    auto r = runXdgMime({QStringLiteral("default"), desktopId, mimeType});
    return r && r->succeeded();
}

bool XdgDefaultApplications::isInstalled(const QString& desktopId)
{
    QStringList folders{Paths::dataHome()};
    // The fallback is the pair the XDG base directory specification names for an unset variable.
    // Empty entries are dropped below because QDir would take them as the working directory.
    const QString dirs = Environment::value("XDG_DATA_DIRS").value_or(QStringLiteral("/usr/local/share:/usr/share"));
    folders += dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& f : folders)
        if (QFileInfo::exists(QDir(f).filePath(QStringLiteral("applications/") + desktopId)))
            return true;
    return false;
}

} // namespace quavelin
