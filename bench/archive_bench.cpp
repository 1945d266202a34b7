// Runs the archive engine from the command line for bench/archive.sh:
//
//   quavelin-archive-bench tree <folder> [--files N] [--megabytes M] [--seed S]
//   quavelin-archive-bench make --format zip|tar.zst|... [--level store|fast|normal|best]
//                               [--verify] --into <folder> --name <name> <items...>
//   quavelin-archive-bench extract <archive> --into <folder>
//   quavelin-archive-bench center --jobs N <same options as make>
//
// `make` and `extract` run one job's worker on the calling thread, as a job
// of the archive center runs it on its own; `center` queues N jobs of the
// same items on an archive center, each into its own folder, and waits
// until all have ended. Exit status 0 only when every job succeeded.
#include "archive/KivArchiveCenter.h"
#include "archive/KivArchiver.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <optional>

using namespace quavelin;

namespace {

// Returning the status lets callers write `return fail(...)`. 2 stands for bad arguments or a step
// that failed, while a center job that ends badly gives 1.
int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return 2;
}

struct Arguments {
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;

    // Sorts the words after the mode into flags, option values and items. An option takes the next
    // word whatever it looks like, and one given twice keeps its last value. So `--level fast
    // a.txt` gives the value `fast` and the item `a.txt`. An option that is the very last word has
    // no value to take and counts as an item.
    static Arguments parse(const QStringList& raw)
    {
        // Options without a value must be listed here. Otherwise `--verify --into out` would store
        // `--into` as the value of `--verify` and leave `out` among the items.
        static const QSet<QString> flagNames{QStringLiteral("--verify")};
        Arguments a;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const QString& s = raw[i];
            if (flagNames.contains(s))
                a.flags.insert(s);
            else if (s.startsWith(QLatin1String("--")) && i + 1 < raw.size())
                a.values.insert(s, raw[++i]);
            else
                a.positional << s;
        }
        return a;
    }
    QString value(const char* name, const QString& fallback = {}) const
    {
        return values.value(QString::fromLatin1(name), fallback);
    }
};

// ---- The generated tree

// Words for text that compresses like source code and prose do.
const char* const words[] = {"archive", "the",   "shelf",  "return", "const", "folder", "value", "window",
                             "int",     "quavel", "struct", "if",     "else",  "for",    "while", "namespace",
                             "string",  "photo", "report", "budget", "draft", "notes",  "of",    "and"};

// Adds whole words until the size is reached, then cuts the last one. A word and its separator are
// at most 10 bytes, so the text overshoots by 9 at most and the 16 spare bytes avoid a
// reallocation. About one separator in nine is a line break.
QByteArray textBytes(QRandomGenerator& rng, qint64 size)
{
    QByteArray out;
    out.reserve(size + 16);
    while (out.size() < size) {
        out += words[rng.bounded(int(std::size(words)))];
        out += rng.bounded(9) == 0 ? '\n' : ' ';
    }
    out.truncate(size);
    return out;
}

// Fills whole 32-bit words in one call and the last 0 to 3 bytes singly. For size 10, two words
// cover bytes 0 to 7 and the loop writes bytes 8 and 9, so no uninitialized byte is left.
QByteArray randomBytes(QRandomGenerator& rng, qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    rng.fillRange(reinterpret_cast<quint32*>(out.data()), size / 4);
    for (qint64 i = size / 4 * 4; i < size; ++i)
        out[i] = char(rng.generate());
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A tree of mixed files: small text and configuration files, incompressible
// media-like files, a few large ones, empty folders, links and non-ASCII
// names; at least `files` files and `megabytes` of data.
int makeTree(const QString& root, int files, qint64 megabytes, quint32 seed)
{
    // The one generator supplies every kind, size and content in a fixed order, so equal arguments
    // give an equal tree. One more draw anywhere shifts everything after it, and timings from
    // older trees no longer compare.
    QRandomGenerator rng(seed);
    const qint64 target = megabytes * 1024 * 1024;
    const int large = 24;
    // 24 of the files are kept for the large ones. With `--files 10` there are no small files, but
    // the 24 large ones are still written.
    const int small = std::max(files - large, 0);
    qint64 written = 0;
    for (int i = 0; i < small; ++i) {
        // Holds 100 files in a folder and 20 modules in a project. File 2345 goes to project 1,
        // module-3, because 2345 / 100 is 23 and 23 % 20 is 3.
        const QString dir = QStringLiteral("%1/project %2/module-%3").arg(root).arg(i / 2000).arg(i / 100 % 20);
        // The folder changes only when i is a multiple of 100, so it is made for the first file of
        // each hundred and the other 99 find it there.
        if (i % 100 == 0 && !QDir().mkpath(dir))
            return fail(QStringLiteral("Cannot create %1").arg(dir));
        // Of ten kinds, 0 is an empty file, 1 to 6 are text and 7 to 9 are random bytes. Files
        // that are not empty have 200 to 5199 bytes.
        const int kind = rng.bounded(10);
        const qint64 size = kind == 0 ? 0 : 200 + rng.bounded(5000);
        QByteArray bytes;
        QString name;
        if (kind < 7) {
            bytes = textBytes(rng, size);
            name = i % 17 == 0 ? QStringLiteral("Überblick %1.txt").arg(i) : QStringLiteral("file-%1.cpp").arg(i);
        } else {
            bytes = randomBytes(rng, size);
            name = QStringLiteral("blob-%1.jpg").arg(i);
        }
        if (!writeBytes(dir + QLatin1Char('/') + name, bytes))
            return fail(QStringLiteral("Cannot write in %1").arg(dir));
        written += bytes.size();
        // The link target is a bare file name, which resolves in the link's own folder, so the
        // tree can be moved without breaking its links.
        if (i % 1000 == 0) {
            QDir().mkpath(dir + QStringLiteral("/empty-%1").arg(i));
            QFile::link(name, dir + QStringLiteral("/link-%1").arg(i));
        }
    }
    // The rest of the size in large files, half compressible, half not.
    const QString media = root + QStringLiteral("/media");
    QDir().mkpath(media);
    // Shares what the small files left of the target among the large ones, with a floor of 1 MiB
    // each that also covers a remainder below zero. With `--files 24 --megabytes 10` the share
    // would be 436906 bytes, so the floor applies and the tree holds 24 MiB.
    const qint64 each = std::max<qint64>((target - written) / large, 1024 * 1024);
    for (int i = 0; i < large; ++i) {
        const QByteArray bytes = i % 2 ? randomBytes(rng, each) : textBytes(rng, each);
        if (!writeBytes(media + QStringLiteral("/large-%1.%2").arg(i).arg(i % 2 ? QStringLiteral("mov") : QStringLiteral("log")), bytes))
            return fail(QStringLiteral("Cannot write in %1").arg(media));
        written += bytes.size();
    }
    std::printf("%d files, %.1f MB\n", small + large, double(written) / 1048576.0);
    return 0;
}

// ---- Engine runs

std::optional<KivArchiveOptions> makeOptions(const Arguments& a)
{
    // An unknown format or level gives nullopt, which callers must test before use. saveTo is set
    // on every successful return, and center() relies on that when it dereferences it unchecked.
    KivArchiveOptions o;
    const auto f = archiveFormatFromRaw(a.value("--format", QStringLiteral("zip")));
    const auto level = archiveLevelFromRaw(a.value("--level", QStringLiteral("normal")));
    if (!f || !level)
        return std::nullopt;
    o.format = *f;
    o.level = *level;
    o.name = a.value("--name", QStringLiteral("bench"));
    o.verify = a.flags.contains(QStringLiteral("--verify"));
    o.leaveOutMacFiles = true;
    // Made absolute here, so the result does not depend on how later code resolves a relative
    // path.
    o.saveTo = QFileInfo(a.value("--into", QDir::currentPath())).absoluteFilePath();
    return o;
}

int make(const Arguments& a)
{
    const auto options = makeOptions(a);
    if (!options || a.positional.isEmpty())
        return fail(QStringLiteral("make: needs a known --format and --level, and items"));
    auto made = KivArchiver::makeOnWorker(a.positional, *options, {}, {});
    if (!made)
        return fail(QStringLiteral("make: ") + made.error().description());
    // encodeName gives the bytes the file system uses for the name, so a script can pass the
    // printed path straight on to another command.
    std::printf("%s\n", QFile::encodeName(*made).constData());
    return 0;
}

int extract(const Arguments& a)
{
    if (a.positional.size() != 1)
        return fail(QStringLiteral("extract: needs one archive"));
    // A fixed set of options, unlike the current() settings that shelf jobs use. No password is
    // passed on the next call either, as the second argument is nullopt.
    KivArchiveExtractOptions o = KivArchiveExtractOptions::classic();
    o.destination = QFileInfo(a.value("--into", QDir::currentPath())).absoluteFilePath();
    auto done = KivArchiver::extractOnWorker(a.positional.first(), std::nullopt, o, {});
    if (!done)
        return fail(QStringLiteral("extract: ") + done.error().description());
    std::printf("%s\n", QFile::encodeName(*done).constData());
    return 0;
}

int center(const Arguments& a, QCoreApplication& app)
{
    const auto options = makeOptions(a);
    // Text that is not a number reads as 0 and is turned away by the range check below.
    const int jobs = a.value("--jobs", QStringLiteral("3")).toInt();
    if (!options || a.positional.isEmpty() || jobs < 1 || jobs > 4)
        return fail(QStringLiteral("center: needs a known --format and --level, 1 to 4 --jobs, and items"));
    // The limit has to be stored before the center is built and the jobs are queued, because the
    // check after the loop expects all of them to run at once.
    UserDefaults::standard().set(QString::fromLatin1(KivArchivePreference::maxJobsKey), jobs);

    KivArchiveCenter::Surroundings quiet;
    KivArchiveCenter c(KivArchiveCenter::Engine::live(), quiet);
    QList<QUrl> items;
    for (const QString& p : a.positional)
        items << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath());
    for (int i = 0; i < jobs; ++i) {
        KivArchiveOptions o = *options;
        // The jobs share one archive name, so each needs its own folder: job-1, job-2 and so on
        // under the chosen one.
        o.saveTo = QDir(*options->saveTo).filePath(QStringLiteral("job-%1").arg(i + 1));
        if (!QDir().mkpath(*o.saveTo))
            return fail(QStringLiteral("center: cannot create ") + *o.saveTo);
        c.compress(items, o);
    }
    // Checked before the event loop starts. Had some jobs been left waiting, the time would be
    // that of a queue and not of N jobs side by side.
    if (c.running() != jobs)
        return fail(QStringLiteral("center: %1 of %2 jobs started at once").arg(c.running()).arg(jobs));
    int status = 0;
    // Looks at all jobs again on every change and does nothing while one is active. Once none is,
    // each job that did not end as done prints its message and sets the status to 1, and quit()
    // lets exec() below return. The lambda holds c and status by reference, so both must outlive
    // the loop.
    QObject::connect(&c, &KivArchiveCenter::jobsChanged, &app, [&] {
        if (std::any_of(c.jobs().begin(), c.jobs().end(), [](const auto& j) { return j.isActive(); }))
            return;
        for (const auto& j : c.jobs()) {
            if (j.state.kind != KivArchiveCenter::State::Kind::done) {
                std::fprintf(stderr, "center: a job ended with %s\n", j.state.message.toLocal8Bit().constData());
                status = 1;
            }
        }
        app.quit();
    });
    app.exec();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before arguments() is read, and its event loop is what center() waits in.
    QCoreApplication app(argc, argv);
    QStringList raw = app.arguments().mid(1);
    if (raw.isEmpty())
        return fail(QStringLiteral("usage: quavelin-archive-bench tree|make|extract|center ..."));
    // Taken off before parsing, so that the mode is not counted among the items.
    const QString mode = raw.takeFirst();
    const Arguments a = Arguments::parse(raw);
    if (mode == QLatin1String("tree")) {
        if (a.positional.size() != 1)
            return fail(QStringLiteral("tree: needs one folder"));
        return makeTree(a.positional.first(), a.value("--files", QStringLiteral("50000")).toInt(),
                        a.value("--megabytes", QStringLiteral("200")).toLongLong(), a.value("--seed", QStringLiteral("1")).toUInt());
    }
    if (mode == QLatin1String("make"))
        return make(a);
    if (mode == QLatin1String("extract"))
        return extract(a);
    if (mode == QLatin1String("center"))
        return center(a, app);
    return fail(QStringLiteral("unknown mode ") + mode);
}
