/*
 * Serves workspace answers from fields the test sets and records what was opened or revealed. A
 * URL is recorded even when openSucceeds makes open() report failure; each reveal() adds one list.
 */
#pragma once

#include "platform/Workspace.h"

#include <QList>

namespace quavelin {

class FakeWorkspace final : public Workspace {
    Q_OBJECT
public:
    std::optional<RunningApplication> frontmostApplication() override { return frontmost; }
    qint64 currentProcessId() const override { return ownPid; }
    bool open(const QUrl& url) override
    {
        opened << url;
        return openSucceeds;
    }

    void reveal(const QList<QUrl>& files) override { revealed << files; }

    std::optional<RunningApplication> frontmost;
    QList<QList<QUrl>> revealed;
    qint64 ownPid = 4242;
    bool openSucceeds = true;
    QList<QUrl> opened;
};

} // namespace quavelin
