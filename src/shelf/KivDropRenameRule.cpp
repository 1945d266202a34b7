/*
 * Works out new names for a list of files and says why a name can't be used; it renames nothing
 * itself. plan() builds all the names with newName() before it checks any, because problem() looks
 * for doubles across the whole list. newName() changes only the part before the last dot and puts
 * the extension back as it was.
 */
#include "shelf/KivDropRenameRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace quavelin {

namespace {

bool spaceOrTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Strips only spaces and tabs, where QString::trimmed() would take line breaks as well.
QString trimmedOfSpaces(const QString& s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && spaceOrTab(s[from]))
        ++from;
    while (to > from && spaceOrTab(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

int digits(qint64 n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

} // namespace

QString KivDropRenameRule::modeRawValue(Mode mode) { return mode == Mode::format ? QStringLiteral("format") : QStringLiteral("replace"); }

std::pair<QString, QString> KivDropRenameRule::split(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot, a leading dot only ('.hidden') or a trailing dot: no extension.
    if (dot <= 0 || dot == fileName.size() - 1)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString KivDropRenameRule::newName(const QString& current, int index, int count) const
{
    const auto [base, extension] = split(current);
    QString newBase;
    if (mode == Mode::replace) {
        // An empty search text would make QString::replace() insert the replacement round every
        // character.
        if (find.isEmpty())
            return current;
        newBase = base;
        newBase.replace(find, replace, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    } else {
        const QString trimmed = trimmedOfSpaces(name);
        // The width comes from the last number, so all names in a run line up: start 98 with 5
        // files ends at 102, giving 098 to 102. Two digits are the least, so 1 becomes 01.
        const qint64 last = std::max<qint64>(0, start + count - 1);
        const int width = std::max(2, digits(last));
        const QString number = QString::asprintf("%0*lld", width, static_cast<long long>(start + index));
        newBase = trimmed.isEmpty() ? number : trimmed + QLatin1Char(' ') + number;
    }
    return extension.isEmpty() ? newBase : newBase + QLatin1Char('.') + extension;
}

std::optional<QString> KivDropRenameRule::problem(const QString& name, const QString& folder, const QUrl& original,
                                                  const QStringList& planned)
{
    const QString trimmed = trimmedOfSpaces(name);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')))
        return QStringLiteral("Needs a name");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return QStringLiteral("Can't contain / or :");
    const QString lowered = name.toLower();
    // The list includes this name itself, so one match is normal and two are a clash. Case is
    // ignored: "A.txt" and "a.txt" collide.
    if (std::count_if(planned.begin(), planned.end(), [&](const QString& p) { return p.toLower() == lowered; }) > 1)
        return QStringLiteral("Same name twice");
    const QString target = folder + QLatin1Char('/') + name;
    // Cleaning removes a folder's trailing slash, which would make lstat() follow a link.
    const QString originalPath = QDir::cleanPath(original.toLocalFile());
    struct stat t {}, o {};
    // lstat() looks at the entry itself, so even a link whose target is gone blocks the name.
    if (::lstat(QFile::encodeName(target).constData(), &t) == 0) {
        // Only another file blocks the name: a change of letter case on a
        // drive that ignores case finds the file itself there.
        const bool itself = ::lstat(QFile::encodeName(originalPath).constData(), &o) == 0 && o.st_dev == t.st_dev && o.st_ino == t.st_ino;
        if (!itself)
            return QStringLiteral("Already exists");
    }
    return std::nullopt;
}

QList<KivDropRenameRule::PlanEntry> KivDropRenameRule::plan(const QList<File>& files) const
{
    QStringList names;
    const int count = int(files.size());
    // Folders are kept with a trailing slash; their name is the last component all the same.
    const auto info = [](const File& f) { return QFileInfo(QDir::cleanPath(f.url.toLocalFile())); };
    for (int i = 0; i < count; ++i)
        names << newName(info(files[i]).fileName(), i, count);
    QList<PlanEntry> entries;
    for (int i = 0; i < count; ++i) {
        const File& f = files[i];
        std::optional<QString> blocked;
        // An unchanged name is not checked, so a file already called ".hidden" raises no
        // complaint. It still stands in the list, and another file given that name is refused.
        if (names[i] != info(f).fileName())
            blocked = problem(names[i], info(f).absolutePath(), f.url, names);
        entries << PlanEntry{f.id, f.url, names[i], blocked};
    }
    return entries;
}

} // namespace quavelin
