/*
 * Describes the shelf's drop actions and chooses which to offer for a set of dropped kinds. A
 * table indexed by the case value supplies the stored name and the texts. sideActions() and
 * barTools() split one suggestion list between them, so no action appears in both; accepts() is a
 * separate rule that neither consults. The four corners are the user's choice, kept in the user
 * defaults as raw names joined by commas: currentCorners() reads them and setCorner() rewrites
 * them.
 */
#include "shelf/KivDropAction.h"

#include "platform/UserDefaults.h"

#include <QStringList>

namespace quavelin {

namespace {

struct Entry {
    // The name written to the user defaults for corners: renaming it makes a stored corner fall
    // back to its default, and it must not contain a comma.
    const char* raw;
    const char* title;
    const char* symbol;
    const char* explanation;
};

// In declaration order.
const Entry entries[] = {
    {"add", "Add to Shelf", "tray.and.arrow.down.fill", "Keep the dropped items on this shelf."},
    {"compress", "Reduce Size", "arrow.down.right.and.arrow.up.left",
     "Make videos and photos smaller for sharing (smaller files, not a ZIP). Videos become 1080p HEVC; photos become "
     "high-quality JPEG. The original stays untouched."},
    {"extractAudio", "Extract Audio", "waveform", "Save a video's sound as an M4A audio file."},
    {"convert", "Convert", "arrow.triangle.2.circlepath",
     "Change the format: photos to your chosen image format, videos to MP4, audio to M4A."},
    {"extractText", "Extract Text", "text.viewfinder", "Read the text in a photo or screenshot and copy it, right on this Mac."},
    {"removeBackground", "Remove Background", "person.and.background.dotted",
     "Cut the subject out of a photo and save it as a transparent PNG, right on this Mac."},
    {"zip", "Make ZIP", "archivebox.fill", "Compress the dropped files into one ZIP archive."},
    {"airdrop", "AirDrop", "dot.radiowaves.left.and.right", "Share with AirDrop."},
    {"messages", "Messages", "message.fill", "Share in Messages."},
    {"mail", "Mail", "envelope.fill", "Attach to a new email."},
    {"resize", "Resize", "arrow.up.left.and.arrow.down.right", "Save smaller copies of photos."},
    {"removeMetadata", "Remove Metadata", "location.slash.fill",
     "Save copies of photos without location, camera and other hidden details. Nothing is recompressed."},
    {"makePDF", "Create PDF", "doc.richtext.fill", "Combine the photos into one PDF, in shelf order."},
    {"copyPath", "Copy Path", "link", "Copy where the files are, as text."},
    {"getInfo", "Get Info", "info.circle.fill", "Open Finder's Get Info window."},
    {"rename", "Batch Rename", "pencil.line", "Rename the files with a pattern or find and replace, with a live preview."},
    {"trash", "Move to Trash", "trash.fill", "Move the files to the Trash and take them off the shelf. Undo puts them back."},
    {"videoTools", "Video Tools", "film.stack.fill", "Remove the sound, save a frame, or speed a video up or down."},
    {"audioTools", "Audio Tools", "slider.horizontal.3", "Make audio smaller, or turn it into mono."},
    {"pdfPages", "Pages as Images", "doc.richtext", "Save every page of a PDF as an image."},
    {"mergePDF", "Merge PDFs", "doc.on.doc.fill", "Combine the PDFs into one, in shelf order."},
    {"extract", "Extract", "shippingbox.and.arrow.backward.fill",
     "Unpack ZIP, TAR, GZIP and RAR archives into a folder beside them."},
    {"sendToMac", "Send to Mac", "laptopcomputer.and.arrow.down",
     "Send these files to another Mac on the same Wi-Fi. It asks first, and both show a code to compare."},
};

// entry() indexes by case value, so the rows must follow the enum's order. This check catches a
// missing or extra row, not two swapped ones.
static_assert(std::size(entries) == KivDropAction::sendToMac + 1);

const Entry& entry(KivDropAction action) { return entries[int(KivDropAction::Case(action))]; }

bool hasFileKind(const KivDropKinds& kinds)
{
    for (KivDropKind k : kinds)
        if (k.isFileKind())
            return true;
    return false;
}

// A lone image, video, audio, PDF or archive gets its own list, and a set without file kinds gets
// sharing targets. Other sets are put together by kind: past those checks, image plus video
// collects compress, convert, extractAudio, zip and airdrop, and the limit of four cuts off
// airdrop.
QList<KivDropAction> unorderedSideActions(const KivDropKinds& kinds)
{
    using A = KivDropAction;
    using K = KivDropKind;
    if (kinds.isEmpty())
        return {A::compress, A::convert, A::extractText, A::removeBackground};
    if (kinds == KivDropKinds{K::image})
        return {A::compress, A::convert, A::removeBackground, A::extractText};
    if (kinds == KivDropKinds{K::video})
        return {A::compress, A::convert, A::extractAudio, A::videoTools};
    if (kinds == KivDropKinds{K::audio})
        return {A::convert, A::audioTools, A::airdrop};
    if (kinds == KivDropKinds{K::pdf})
        return {A::compress, A::pdfPages, A::extractText, A::mergePDF};
    if (kinds == KivDropKinds{K::archive})
        return {A::extract, A::airdrop};
    if (!hasFileKind(kinds))
        return {A::airdrop, A::messages, A::mail};
    QList<KivDropAction> mixed;
    if (kinds.contains(K::image) || kinds.contains(K::video))
        mixed << A::compress;
    if (kinds.contains(K::image) || kinds.contains(K::video) || kinds.contains(K::audio))
        mixed << A::convert;
    if (kinds.contains(K::video))
        mixed << A::extractAudio;
    mixed << A::zip << A::airdrop;
    return mixed.mid(0, 4);
}

QList<KivDropAction> tools(const KivDropKinds& kinds)
{
    QList<KivDropAction> list = unorderedSideActions(kinds);
    // sideActions() puts airdrop and sendToMac in front itself, so leaving them here would show
    // them twice. zip goes too, so a mixed set can leave fewer than four tools.
    list.removeIf([](KivDropAction a) { return a == KivDropAction::airdrop || a == KivDropAction::sendToMac || a == KivDropAction::zip; });
    return list;
}

constexpr KivDropAction::Case defaultCorners[4] = {KivDropAction::airdrop, KivDropAction::messages, KivDropAction::mail,
                                                   KivDropAction::extractAudio};

} // namespace

const QList<KivDropAction>& KivDropAction::allCases()
{
    static const QList<KivDropAction> all = [] {
        QList<KivDropAction> list;
        // Walks the integer range, so the cases must be consecutive from add to sendToMac; a case
        // added after sendToMac needs this bound and the table check moved.
        for (int i = add; i <= sendToMac; ++i)
            list << KivDropAction(Case(i));
        return list;
    }();
    return all;
}

std::optional<KivDropAction> KivDropAction::fromRawValue(const QString& raw)
{
    // The match is case-sensitive; an unknown name gives nothing, which currentCorners() turns
    // into a default.
    for (KivDropAction a : allCases())
        if (QLatin1String(entry(a).raw) == raw)
            return a;
    return std::nullopt;
}

QString KivDropAction::rawValue() const { return QString::fromLatin1(entry(*this).raw); }
QString KivDropAction::title() const { return QString::fromUtf8(entry(*this).title); }
QString KivDropAction::symbol() const { return QString::fromLatin1(entry(*this).symbol); }
QString KivDropAction::explanation() const { return QString::fromUtf8(entry(*this).explanation); }

bool KivDropAction::accepts(const KivDropKinds& kinds) const
{
    using K = KivDropKind;
    // One wanted kind is enough, whatever else was dropped: images mixed with audio are accepted
    // by makePDF. An empty set matches nothing.
    const auto any = [&kinds](std::initializer_list<K::Case> wanted) {
        for (K::Case k : wanted)
            if (kinds.contains(k))
                return true;
        return false;
    };
    switch (m_case) {
    case add:
    case airdrop:
    case messages:
    case mail:
    case sendToMac: return true;
    case compress: return any({K::video, K::image, K::pdf});
    case extractAudio:
    case videoTools: return any({K::video});
    case convert: return any({K::video, K::image, K::audio});
    case extractText: return any({K::image, K::pdf});
    case removeBackground:
    case resize:
    case removeMetadata:
    case makePDF: return any({K::image});
    case zip:
    case copyPath:
    case getInfo:
    case rename:
    case trash: return hasFileKind(kinds);
    case audioTools: return any({K::audio});
    case pdfPages:
    case mergePDF: return any({K::pdf});
    case extract: return any({K::archive});
    }
    return false;
}

QList<KivDropAction> KivDropAction::sideActions(const KivDropKinds& kinds)
{
    // A lone PDF has the tools compress, pdfPages, extractText and mergePDF: the first two follow
    // airdrop and sendToMac here, and the last two go to barTools().
    return QList<KivDropAction>{airdrop, sendToMac} + tools(kinds).mid(0, 2);
}

QList<KivDropAction> KivDropAction::barTools(const KivDropKinds& kinds)
{
    // Takes the third and fourth tool; mid() past the end gives an empty list, as for lone audio,
    // whose tools are just convert and audioTools.
    return tools(kinds).mid(2, 2);
}

// Gives four corners whatever is stored. "zip,,mail" splits into zip and mail, which take corners
// 0 and 1, and defaults fill 2 and 3, giving zip, mail, mail, extractAudio. Duplicates are kept,
// and names past the fourth are ignored.
QList<KivDropAction> KivDropAction::currentCorners()
{
    const QString stored = UserDefaults::standard().stringValue(QString::fromLatin1(cornersKey)).value_or(QString());
    // Empty fields are dropped, so later corners move forward.
    const QStringList pieces = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<KivDropAction> corners;
    for (int i = 0; i < 4; ++i) {
        std::optional<KivDropAction> parsed = i < pieces.size() ? fromRawValue(pieces[i]) : std::nullopt;
        // An unknown name, or add, yields to the default of that same position, so the other
        // corners stay put.
        corners << (parsed && *parsed != add ? *parsed : KivDropAction(defaultCorners[i]));
    }
    return corners;
}

void KivDropAction::setCorner(int index, KivDropAction action)
{
    Q_ASSERT(index >= 0 && index < 4);
    QList<KivDropAction> corners = currentCorners();
    // Covers builds in which Q_ASSERT is compiled out.
    if (index < 0 || index >= corners.size())
        return;
    // All four names are written back, defaults included: with nothing stored, setting corner 1 to
    // zip saves "airdrop,zip,mail,extractAudio".
    corners[index] = action;
    QStringList raw;
    for (KivDropAction a : corners)
        raw << a.rawValue();
    UserDefaults::standard().set(QString::fromLatin1(cornersKey), raw.join(QLatin1Char(',')));
}

} // namespace quavelin
