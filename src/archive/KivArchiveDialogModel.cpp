/*
 * Holds what the user picks for one new archive between opening the dialog and starting the job.
 * The constructor fills the options, problem() judges them as they stand, and finalOptions() hands
 * out the copy to run with.
 */
#include "archive/KivArchiveDialogModel.h"

#include "archive/KivArchivePasswords.h"

#include <QFileInfo>

namespace quavelin {

KivArchiveDialogModel::KivArchiveDialogModel(QStringList files, bool startLocked, bool onShelf)
    : locked(startLocked), m_files(std::move(files)), m_onShelf(onShelf)
{
    QString name;
    if (m_files.size() == 1) {
        name = QFileInfo(m_files.first()).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Above zero, so a leading dot is not taken for an extension: ".profile" stays whole,
        // while "trip.tar.gz" becomes "trip.tar".
        if (dot > 0)
            name = name.left(dot);
    } else {
        name = QStringLiteral("Archive of %1 items").arg(m_files.size());
    }
    options = KivArchiveOptions::remembered(name);
    if (auto password = KivArchivePasswords::forNewArchives())
        options.password = *password;
}

QList<KivArchiveFormat> KivArchiveDialogModel::formats() { return {allArchiveFormats.begin(), allArchiveFormats.end()}; }

std::optional<QString> KivArchiveDialogModel::problem() const
{
    if (auto reason = KivArchiveFormats::unavailableReason(options.format))
        return reason;
    if (locked && !KivArchiveFormats::supportsPassword(options.format))
        return KivArchiveFormats::title(options.format) + QStringLiteral(" archives can't have a password. Choose ZIP or DMG to lock it.");
    if (locked && options.password.isEmpty())
        return QStringLiteral("Type a password to lock the archive.");
    return std::nullopt;
}

KivArchiveOptions KivArchiveDialogModel::finalOptions() const
{
    KivArchiveOptions o = options;
    // Cleared on the copy only, so a typed password is still in the dialog when the lock goes back
    // on.
    if (!locked || !KivArchiveFormats::supportsPassword(o.format))
        o.password.clear();
    return o;
}

} // namespace quavelin
