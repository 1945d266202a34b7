/*
 * Runs the archive engine's command-line tools, makes entry names unique and decides whether jobs
 * should go easy on a battery. runProcessOutput builds the command, hands it to ProcessRunner and
 * turns the way it ended into text or an error, asking KivArchivePower::low() on each run. That
 * answer joins a user setting with what the files under /sys/class/power_supply say. Another
 * folder can stand in for that one, and this override is shared state kept behind a mutex.
 */
#include "archive/KivArchiver.h"

#include "archive/KivArchiverWalk.h"
#include "platform/FileMoves.h"
#include "platform/ProcessRunner.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>

namespace quavelin {

namespace {

// Gives nothing when the decoder meets invalid bytes, rather than a text with replacement
// characters, so each caller picks its own fallback.
std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QMutex& powerMutex()
{
    static QMutex m;
    return m;
}

// Touched only with powerMutex held; while it is empty, onBattery reads the real folder.
std::optional<QString>& powerRootOverride()
{
    static std::optional<QString> root;
    return root;
}

QString readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends such values with a line break, which has to go before the comparisons in
    // onBattery can match. A file that can't be opened reads as empty and matches none of them.
    return QString::fromUtf8(f.read(256)).trimmed();
}

} // namespace

KivArchiveResult<QString> KivArchiver::runProcessOutput(const QString& tool, const QStringList& arguments,
                                                        const std::optional<QString>& directory,
                                                        const std::optional<QByteArray>& input, bool capture,
                                                        const CancelToken& cancel, bool withoutTerminal)
{
    ProcessRequest request(tool, arguments);
    // Tools that ask for a password read it from the terminal when they have
    // one; in a session of their own they read it from their standard input.
    static const QString setsid = QStringLiteral("/usr/bin/setsid");
    if (withoutTerminal && QFileInfo(setsid).isExecutable()) {
        request.program = setsid;
        // With -w setsid waits for the tool and passes on its exit code, which the checks below
        // depend on.
        request.arguments = QStringList{QStringLiteral("-w"), tool} + arguments;
    }
    // On battery with the low-priority setting, the tool runs at the lowest CPU priority.
    static const QString nice = QStringLiteral("/usr/bin/nice");
    if (KivArchivePower::low() && QFileInfo(nice).isExecutable()) {
        // The wrappers nest: tool t with argument a becomes nice -n 19 /usr/bin/setsid -w t a.
        // This step comes after the setsid one because it wraps whatever program is set by then.
        request.arguments = QStringList{QStringLiteral("-n"), QStringLiteral("19"), request.program} + request.arguments;
        request.program = nice;
    }
    // Names and passwords reach the tools and come back as UTF-8, whatever
    // the user's own locale is.
    request.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (directory)
        request.workingDirectory = *directory;
    if (input)
        request.standardInput = *input;

    const QString toolName = QFileInfo(tool).fileName();
    auto result = ProcessRunner::shared().run(request, cancel);
    if (!result)
        return std::unexpected(KivArchiveError::failed(toolName + QStringLiteral(" couldn't be started: ") + describe(result.error())));
    // Asked before the exit code, so that a cancelled run is told as cancelled and not as a failed
    // tool.
    if (result->cancelled)
        return std::unexpected(KivArchiveError::cancelled());
    if (result->crashed || result->exitCode != 0) {
        QString message = toolName + QStringLiteral(" stopped (") + QString::number(result->exitCode) + QLatin1Char(')');
        const QString complaint = decodeUtf8(result->standardError).value_or(QString()).trimmed();
        if (!complaint.isEmpty())
            message += QStringLiteral(": ") + complaint.left(160);
        return std::unexpected(KivArchiveError::failed(message));
    }
    if (!capture)
        return QString();
    return decodeUtf8(result->standardOutput).value_or(QString());
}

bool KivArchiver::isMacClutter(const QString& name) { return KivArchiveWalk::isMacClutter(name.toUtf8()); }

QString KivArchiver::uniqueName(const QString& name, QSet<QString>& among)
{
    // The set holds lower-case names, so "Notes" and "notes" clash, while the result keeps its own
    // case. Numbers are tried from 2 upwards until one is free.
    QString result = name;
    if (among.contains(name.toLower())) {
        for (int n = 2;; ++n) {
            const QString candidate = FileMoves::numberedName(name, n);
            if (!among.contains(candidate.toLower())) {
                result = candidate;
                break;
            }
        }
    }
    among.insert(result.toLower());
    return result;
}

// ---- Power

bool KivArchivePower::onBattery()
{
    QString root = QStringLiteral("/sys/class/power_supply");
    {
        QMutexLocker lock(&powerMutex());
        if (powerRootOverride())
            root = *powerRootOverride();
    }
    // Counts only when the loop meets no connected adapter, which returns at once. With no
    // supplies listed at all the answer is false.
    bool discharging = false;
    const QFileInfoList supplies = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& supply : supplies) {
        const QString path = supply.absoluteFilePath();
        const QString type = readSmallFile(path + QStringLiteral("/type"));
        if (type == QLatin1String("Mains") || type == QLatin1String("USB")) {
            // A connected adapter provides the power, whatever the batteries do.
            if (readSmallFile(path + QStringLiteral("/online")) == QLatin1String("1"))
                return false;
        } else if (type == QLatin1String("Battery")) {
            if (readSmallFile(path + QStringLiteral("/status")) == QLatin1String("Discharging"))
                discharging = true;
        }
    }
    return discharging;
}

bool KivArchivePower::low()
{
    // The setting comes first, so the supply files are not read while it is off.
    return UserDefaults::standard().boolOr(QString::fromLatin1(KivArchivePreference::lowPriorityOnBatteryKey), false)
        && onBattery();
}

void KivArchivePower::setPowerSupplyRootForTesting(const std::optional<QString>& root)
{
    QMutexLocker lock(&powerMutex());
    powerRootOverride() = root;
}

} // namespace quavelin
