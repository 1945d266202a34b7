/*
 * Opens a mail draft by turning files and texts into arguments for xdg-email and running it. A
 * request first passes the availability check and becomes an argument list on the calling thread.
 * A detached thread then looks up the mail handler and waits for the program to end. Each outcome
 * goes through the same closure, which posts to the main queue, and a null problem means success.
 */
#include "platform/SharingService.h"

#include "platform/DefaultApplications.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/ProcessRunner.h"

#include <QFileInfo>

#include <thread>

namespace quavelin {

SharingService& SharingService::shared() { return Platform::current().service<SharingService>(); }

std::unique_ptr<SharingService> SharingService::makeDefault() { return std::make_unique<LinuxSharingService>(); }

std::optional<QString> LinuxSharingService::unavailable(Target target)
{
    if (target != Target::mail)
        return QStringLiteral("This sharing service is unavailable.");
    if (!QFileInfo(QString::fromLatin1(xdgEmail)).isExecutable())
        return QStringLiteral("This sharing service is unavailable.");
    return std::nullopt;
}

// The texts "a" and "b" with the local file /tmp/x give --utf8, --body, both texts joined by a
// blank line, --attach and /tmp/x. With no texts there is no --body, and a URL that is not a local
// file adds no argument.
QStringList LinuxSharingService::mailArguments(const QList<QUrl>& files, const QStringList& texts)
{
    QStringList args{QStringLiteral("--utf8")};
    // Links and text go into the message itself; each argument stands alone, never through a shell.
    if (!texts.isEmpty())
        args << QStringLiteral("--body") << texts.join(QStringLiteral("\n\n"));
    for (const QUrl& f : files)
        if (f.isLocalFile())
            args << QStringLiteral("--attach") << f.toLocalFile();
    return args;
}

void LinuxSharingService::share(Target target, const QList<QUrl>& files, const QStringList& texts, Done done)
{
    // The callback and the problem are captured by value because the posted task can outlive this
    // call. An empty callback is allowed and is tested when the task runs.
    auto finish = [done](std::optional<QString> problem) {
        MainQueue::shared().post([done, problem] {
            if (done)
                done(problem);
        });
    };
    if (auto reason = unavailable(target)) {
        finish(reason);
        return;
    }
    // Built before the thread starts, since files and texts are references that the caller may
    // drop once share returns. The thread captures only copies and not this.
    const QStringList args = mailArguments(files, texts);
    // Asking the desktop and starting the mail program both take a moment.
    std::thread([args, finish] {
        if (!DefaultApplications::shared().defaultFor(QString::fromLatin1(mailtoType))) {
            finish(QStringLiteral("No email app is set up on this computer, so Mail can't open."));
            return;
        }
        const auto result = ProcessRunner::shared().run(ProcessRequest(QString::fromLatin1(xdgEmail), args));
        if (!result || !result->succeeded())
            finish(QStringLiteral("Your email app couldn't be opened."));
        else
            finish(std::nullopt);
    }).detach();
}

} // namespace quavelin
