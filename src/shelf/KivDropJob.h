#pragma once

#include "platform/CancelToken.h"
#include "shelf/KivDropJobStory.h"
#include "shelf/KivDropProcessor.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace quavelin {

// The running job of a shelf as the shelf shows it.
struct KivDropJob {
    QString title;
    std::optional<double> progress; // absent: indeterminate
    bool operator==(const KivDropJob&) const = default;
};

// The work of a job for one input: blocking, run off the main thread. It
// reports the fraction done of this input, stops when the token is
// cancelled, and returns what goes on the shelf.
using KivDropJobWork = std::function<KivDropResult(const QUrl& input, const KivDropProgress& progress, const CancelToken& cancel)>;

// The work of a job that makes one thing from all its inputs, run once;
// what it had to leave out is reported with the reason below.
using KivDropCombinedWork = std::function<KivDropCombinedResult(const KivDropProgress& progress, const CancelToken& cancel)>;

// Everything a launcher hands a shelf to start one job.
struct KivDropJobRequest {
    QString title; // a present participle ending in "…"
    KivDropJobStory story;
    QList<QUrl> inputs;
    KivDropJobWork work;
    // Set instead of `work` for one run over all inputs; `inputs` then holds
    // the input the run is reported under.
    KivDropCombinedWork combinedWork;
    QString leftOutReason;

    // What the job works on, as its progress and result toasts name it.
    QString subject() const { return story.subject.value_or(KivDropJobStory::files(inputs, QStringLiteral("files"))); }
};

} // namespace quavelin
