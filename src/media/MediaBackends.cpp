/*
 * Finds, loads and checks the media modules and hands out their function tables. `shared` is the
 * way in for the forwarding calls: on a module's first use it works out the path, passes it to
 * `load` and keeps the resulting table, or null, for the life of the process. `load` accepts a
 * table only when its version and size match this build.
 */
#include "media/MediaBackends.h"

#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace quavelin::MediaBackends {

namespace {

QString loaderError()
{
    // dlerror clears the message as it returns it, so it is read once and kept.
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

QString runningExecutable() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

} // namespace

QString moduleFileName(Module module)
{
    const char* name = "images";
    switch (module) {
    case Module::images: name = "images"; break;
    case Module::video: name = "video"; break;
    case Module::text: name = "text"; break;
    case Module::cutout: name = "cutout"; break;
    }
    return QStringLiteral("quavelin-media-%1.so").arg(QLatin1String(name));
}

QString modulePath(const QString& executable, const QString& buildDir, const QString& buildModuleDir, const QString& fileName)
{
    const QString build = QDir::cleanPath(buildDir);
    // An empty build folder would turn the prefix into "/" and match every absolute path. The
    // added slash keeps /src/build from matching a program in /src/build2.
    if (!build.isEmpty() && executable.startsWith(build + QLatin1Char('/')))
        return QDir::cleanPath(buildModuleDir + QLatin1Char('/') + fileName);
    const QString bin = QFileInfo(executable).absolutePath();
    // For example, /usr/bin/app gives /usr/lib/quavelin/ plus the file name.
    return QDir::cleanPath(bin + QStringLiteral("/../lib/quavelin/") + fileName);
}

std::expected<const MediaBackendTable*, QString> load(const QString& path)
{
    // dlopen searches the library path for a bare name and resolves other relative paths against
    // the current folder.
    if (!QDir::isAbsolutePath(path))
        return std::unexpected(QStringLiteral("%1: not an absolute path").arg(path));
    // Never closed: the libraries inside keep threads and caches for the
    // life of the process.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!module)
        return std::unexpected(loaderError());
    auto entry = reinterpret_cast<decltype(&quavelin_media_backends)>(dlsym(module, "quavelin_media_backends"));
    if (!entry)
        return std::unexpected(loaderError());
    const MediaBackendTable* table = entry(MediaBackendTable::currentVersion);
    // The size test also catches a table that grew or shrank without its version being raised.
    if (!table || table->version != MediaBackendTable::currentVersion || table->size != sizeof(MediaBackendTable))
        return std::unexpected(QStringLiteral("%1: built for another version of the application").arg(path));
    return table;
}

const MediaBackendTable* shared(Module module)
{
    // One flag per module, so loading one does not hold up another. The enum's values serve as
    // indexes and must stay contiguous from 0.
    static std::once_flag once[allModules.size()];
    static const MediaBackendTable* tables[allModules.size()] = {};
    const auto index = std::to_underlying(module);
    // Threads that arrive during the load wait for it. A failed load also uses up the flag, so it
    // is not tried again.
    std::call_once(once[index], [module, index] {
        // Canonical like /proc/self/exe; empty once the build tree is gone.
        const QString buildDir = QFileInfo(QStringLiteral(QUAVELIN_BUILD_DIR)).canonicalFilePath();
        const QString path = modulePath(runningExecutable(), buildDir, QStringLiteral(QUAVELIN_MEDIA_MODULE_BUILD_DIR),
                                        moduleFileName(module));
        auto loaded = load(path);
        if (loaded)
            tables[index] = *loaded;
        else
            SystemLog::write(QStringLiteral("Quavelin media tools unavailable: %1").arg(loaded.error()));
    });
    return tables[index];
}

MediaError unavailable()
{
    return {MediaError::Code::unavailable, QStringLiteral("The media tools could not be loaded.")};
}

} // namespace quavelin::MediaBackends
