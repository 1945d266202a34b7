/*
 * Opens archives to list their entries, to find out whether they are locked, and to test them by
 * reading their data to the end. libarchive does the reading, except that disk images are asked
 * about elsewhere and locked 7z or RAR archives are tested by outside tools. Each path sets the
 * locale, registers formats and filters, and only then opens the file, an order libarchive needs.
 * Failures become errors that tell a missing password, a wrong password and other trouble apart.
 */
#include "archive/KivArchiverRead.h"

#include "archive/KivArchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <vector>

namespace quavelin {

namespace {

// Serves both as the block size given to libarchive and as the size of the buffer for entry data.
constexpr size_t readBlock = 65536;

// libarchive may have no message, which gives an empty string here; callers test for that and put
// in their own words.
QString errorText(archive* a)
{
    const char* t = archive_error_string(a);
    return t ? QString::fromUtf8(t) : QString();
}

KivArchiveError cannotOpen(archive* a)
{
    QString text = errorText(a);
    if (text.isEmpty())
        text = QStringLiteral("unknown format");
    return KivArchiveError::failed(QStringLiteral("This archive can't be opened: ") + text + QLatin1Char('.'));
}

// Prefers the name as UTF-8 and falls back to the raw bytes read in the local encoding. An entry
// without a usable name gives an empty path.
QString entryPath(archive_entry* e)
{
    if (const char* utf8 = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(utf8);
    if (const char* plain = archive_entry_pathname(e))
        return QString::fromLocal8Bit(plain);
    return {};
}

// The entries of the tool's test report: its "Files:" and "Folders:" totals,
// which it prints only for more than one item, else its "T name" lines.
int countFromReport(const QString& report)
{
    // "Files: 12" and "Folders: 3" add up to 15. Without such totals, the lines that begin with "T
    // " are counted.
    int count = 0;
    static const QRegularExpression total(QStringLiteral(R"(^(Files|Folders):\s*(\d+)\s*$)"), QRegularExpression::MultilineOption);
    auto it = total.globalMatch(report);
    while (it.hasNext())
        count += it.next().captured(2).toInt();
    if (count > 0)
        return count;
    static const QRegularExpression tested(QStringLiteral(R"(^T )"), QRegularExpression::MultilineOption);
    return int(report.count(tested));
}

} // namespace

// The reader may be null if libarchive cannot allocate it, so users of get() check it first. The
// destructor frees it on each way out, which also closes an open archive.
ArchiveReader::ArchiveReader() : m_reader(archive_read_new()) {}

ArchiveReader::~ArchiveReader()
{
    if (m_reader)
        archive_read_free(m_reader);
}

QString ArchiveReader::pathOf(archive_entry* e) { return entryPath(e); }

// Must run before the archive is opened. The raw format is not among these, so bytes that fit no
// format give an error instead of one made-up entry.
void supportArchiveFormats(archive* a)
{
    archive_read_support_format_7zip(a);
    archive_read_support_format_ar(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_empty(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_warc(a);
    archive_read_support_format_xar(a);
    archive_read_support_format_zip(a);
}

// Goes by the first bytes, not the suffix, so a renamed archive or a first piece ending in ".001"
// is still recognised. A file that cannot be read or is too short counts as other.
KivArchiveContainer archiveContainer(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return KivArchiveContainer::other;
    const QByteArray head = f.read(8);
    if (head.startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6)))
        return KivArchiveContainer::sevenZip;
    if (head.startsWith(QByteArray("Rar!\x1A\x07", 6)))
        return KivArchiveContainer::rar;
    return KivArchiveContainer::other;
}

KivArchiveResult<QList<KivArchiver::Listing>> KivArchiver::list(const QString& archivePath)
{
    localeReady();
    static const QSet<QString> unlisted{QStringLiteral("dmg"), QStringLiteral("aar"), QStringLiteral("zst"),
                                        QStringLiteral("lz4"), QStringLiteral("001")};
    // These suffixes give an empty list and no error, so an empty result does not prove that the
    // archive is empty.
    if (unlisted.contains(QFileInfo(archivePath).suffix().toLower()))
        return QList<Listing>{};
    ArchiveReader reader;
    archive* a = reader.get();
    if (!a)
        return QList<Listing>{};
    supportArchiveFormats(a);
    archive_read_support_filter_all(a);
    if (archive_read_open_filename(a, QFile::encodeName(archivePath).constData(), readBlock) != ARCHIVE_OK)
        return std::unexpected(cannotOpen(a));

    QList<Listing> rows;
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a, &e);
        // Warnings are let through, while worse results end the loop. The rows read so far are
        // still returned, so a damaged archive shows its readable part.
        if (r == ARCHIVE_EOF || r < ARCHIVE_WARN || !e)
            break;
        const QString path = entryPath(e);
        if (!path.startsWith(QLatin1String("__MACOSX"))) {
            // An entry whose size is not recorded is listed with 0.
            rows << Listing{QUuid::createUuid(), path, archive_entry_size_is_set(e) ? qint64(archive_entry_size(e)) : 0,
                            archive_entry_filetype(e) == AE_IFDIR, archive_entry_is_encrypted(e) != 0};
        }
        archive_read_data_skip(a);
        // Only rows that were kept count towards the limit; skipped __MACOSX entries do not.
        if (rows.size() >= listingLimit)
            break;
    }
    return rows;
}

// "Trip.zip.001" loses its last four characters, then "Trip.zip.001", "Trip.zip.002" and so on are
// looked up. The search ends at the first missing number, so with .003 gone, .004 is not found
// either.
QStringList splitPieces(const QString& first)
{
    const QFileInfo info(first);
    const QString whole = info.fileName().left(info.fileName().size() - 4);
    QStringList out;
    for (int n = 1;; ++n) {
        const QString piece = info.dir().filePath(KivArchiver::pieceName(whole, n));
        if (!QFileInfo(piece).isFile())
            return out;
        out << piece;
    }
}

int openArchive(archive* reader, const QString& path)
{
    // The pieces of a split archive are read as the one archive they make:
    // a 7z archive keeps its list of entries in its last piece.
    QList<QByteArray> names;
    for (const QString& p : QFileInfo(path).suffix() == QLatin1String("001") ? splitPieces(path) : QStringList{path})
        names << QFile::encodeName(p);
    // These pointers borrow the bytes held in names, so names must stay unchanged until the
    // archive is open. The null at the end tells libarchive where the list stops.
    std::vector<const char*> list;
    for (const QByteArray& n : std::as_const(names))
        list.push_back(n.constData());
    list.push_back(nullptr);
    return archive_read_open_filenames(reader, list.data(), readBlock);
}

// Opens the archive without a password and stops at the first locked entry, going by the headers
// and decrypting nothing. When the headers themselves cannot be read, the error text decides.
// Damage that does not mention encryption therefore answers false.
bool KivArchiver::needsPassword(const QString& archivePath)
{
    localeReady();
    const QString ext = QFileInfo(archivePath).suffix().toLower();
    if (ext == QLatin1String("dmg"))
        return diskImageIsEncrypted(archivePath);
    ArchiveReader reader;
    archive* a = reader.get();
    if (!a)
        return false;
    supportArchiveFormats(a);
    archive_read_support_filter_all(a);
    auto mentionsEncryption = [&] { return errorText(a).toLower().contains(QLatin1String("encrypt")); };
    if (openArchive(a, archivePath) != ARCHIVE_OK)
        return mentionsEncryption();
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF)
            return false;
        if (r < ARCHIVE_WARN)
            return mentionsEncryption();
        if (e && archive_entry_is_encrypted(e))
            return true;
        archive_read_data_skip(a);
    }
}

KivArchiveResult<int> KivArchiver::test(const QString& archivePath, const std::optional<QString>& password,
                                        const CancelToken& cancel)
{
    return testArchive(archivePath, password, cancel, false);
}

// Returns the number of entries, folders included, after reading each one to its end, which lets
// libarchive run the checks its formats provide. With zipInOrder it accepts ZIP alone and reads
// from front to back; otherwise it accepts the full set of formats.
KivArchiveResult<int> testArchive(const QString& archivePath, const std::optional<QString>& password, const CancelToken& cancel,
                                  bool zipInOrder)
{
    KivArchiver::localeReady();
    // libarchive cannot decrypt 7z or RAR: locked ones are tested by the user's tools.
    if (password && !password->isEmpty()) {
        const KivArchiveContainer container = archiveContainer(archivePath);
        // The container is compared first, as that reads just a few bytes, while needsPassword may
        // walk through the whole archive.
        if (container != KivArchiveContainer::other && KivArchiver::needsPassword(archivePath))
            return testWithTool(archivePath, container, *password, cancel);
    }

    ArchiveReader reader;
    archive* a = reader.get();
    if (!a)
        return std::unexpected(KivArchiveError::failed(QStringLiteral("The archive couldn't be opened.")));
    if (zipInOrder)
        archive_read_support_format_zip_streamable(a);
    else
        supportArchiveFormats(a);
    archive_read_support_filter_all(a);
    if (password)
        archive_read_add_passphrase(a, password->toUtf8().constData());
    if (openArchive(a, archivePath) != ARCHIVE_OK)
        return std::unexpected(cannotOpen(a));

    int count = 0;
    std::vector<char> buffer(readBlock);
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF)
            return count;
        // No entry is known to be locked when its header fails, so false is passed and readError
        // judges by the text.
        if (r < ARCHIVE_WARN)
            return std::unexpected(KivArchiver::readError(a, false, password));
        ++count;
        for (;;) {
            // Asked before each block, so a cancel takes effect within a large entry and not just
            // between entries.
            if (cancel.isCancelled())
                return std::unexpected(KivArchiveError::cancelled());
            const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
            if (n == 0)
                break;
            if (n < 0)
                return std::unexpected(KivArchiver::readError(a, e && archive_entry_is_encrypted(e), password));
        }
    }
}

KivArchiveResult<int> testWithTool(const QString& archivePath, KivArchiveContainer container, const QString& password,
                                   const CancelToken& cancel)
{
    // The password travels as input, ended by a newline, and is kept out of the argument list,
    // which other processes could see.
    const QByteArray input = password.toUtf8() + '\n';
    if (container == KivArchiveContainer::sevenZip) {
        const auto tool = KivArchiveTools::sevenZip();
        if (!tool)
            return std::unexpected(KivArchiveError::failed(
                QStringLiteral("Checking a locked 7z archive needs the 7-Zip tool, which isn't on this computer.")));
        // The "--" ends the switches, so an archive whose name begins with a dash is still taken
        // as a file. The report that comes back is what countFromReport reads.
        auto report = KivArchiver::runProcessOutput(*tool, {QStringLiteral("t"), QStringLiteral("-bd"), QStringLiteral("-bb1"), QStringLiteral("--"), archivePath},
                                                    std::nullopt, input, true, cancel, true);
        if (!report)
            return std::unexpected(toolReadError(report.error()));
        return countFromReport(*report);
    }
    const auto tool = KivArchiveTools::unrar();
    if (!tool)
        return std::unexpected(KivArchiveError::failed(
            QStringLiteral("Opening a locked RAR archive needs WinRAR's unrar or rar tool, which isn't on this computer.")));
    auto report = KivArchiver::runProcessOutput(
        *tool, {QStringLiteral("t"), QStringLiteral("-idq"), QStringLiteral("-p"), QStringLiteral("--"), archivePath},
        std::nullopt, input, true, cancel, true);
    if (!report)
        return std::unexpected(toolReadError(report.error()));
    // The report is not counted for RAR, so 1 means that the test passed and is not a number of
    // entries.
    return 1;
}

// Looks only at errors of the failed kind; others, such as a cancel, pass through unchanged. The
// match depends on the message text, and the brackets in " stopped (11)" keep a status such as 111
// from matching.
KivArchiveError toolReadError(const KivArchiveError& error)
{
    if (error.kind != KivArchiveError::Kind::failed)
        return error;
    // 7-Zip says "Wrong password?"; rar and unrar end with status 11 for a bad password.
    const QString m = error.message;
    if (m.contains(QLatin1String("password"), Qt::CaseInsensitive) || m.contains(QLatin1String(" stopped (11)")))
        return KivArchiveError::wrongPassword();
    return error;
}

// Once encryption is involved, the answer depends on whether a password was given: with one it was
// wrong, without one it is needed. An empty but present password counts as given. Other errors
// keep libarchive's own text.
KivArchiveError KivArchiver::readError(archive* reader, bool encrypted, const std::optional<QString>& password)
{
    const QString text = errorText(reader);
    const QString lower = text.toLower();
    if (encrypted || lower.contains(QLatin1String("passphrase")) || lower.contains(QLatin1String("encrypt"))
        || lower.contains(QLatin1String("decrypt")))
        return password ? KivArchiveError::wrongPassword() : KivArchiveError::needsPassword();
    return KivArchiveError::failed(QStringLiteral("The archive check failed: ")
                                   + (text.isEmpty() ? QStringLiteral("it's damaged") : text) + QLatin1Char('.'));
}

} // namespace quavelin
