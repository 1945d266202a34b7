#pragma once

#include "archive/KivArchiveOptions.h"

#include <QStringList>

namespace quavelin {

// The archive dialog's choices for a list of items, starting from the
// remembered options.
class KivArchiveDialogModel {
public:
    KivArchiveDialogModel(QStringList files, bool startLocked, bool onShelf);

    const QStringList& files() const { return m_files; }
    bool onShelf() const { return m_onShelf; }

    KivArchiveOptions options; // the password lives here while `locked` is on
    bool locked = false;

    // Formats offered, and why the others are not.
    static QList<KivArchiveFormat> formats();
    // Whether Make can be pressed, with the reason it cannot.
    std::optional<QString> problem() const;
    // What the job runs with: no password unless locked and the format takes one.
    KivArchiveOptions finalOptions() const;

private:
    QStringList m_files;
    bool m_onShelf = false;
};

} // namespace quavelin
