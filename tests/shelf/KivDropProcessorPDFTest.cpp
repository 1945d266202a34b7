/*
 * Checks the PDF actions of KivDropProcessor: reading text, drawing pages as images, merging,
 * building a PDF from photos and reducing size. The tests write small PDFs and pictures into the
 * work folder, call the processor, then reopen the output to compare page counts, sizes and text.
 * Merging and photo PDFs return a combined result, which can succeed while listing inputs it left
 * out; the other actions return a single item or an error. Listings of the work folder show
 * whether a failed or cancelled run cleaned up, and several tests repeat an action on the same
 * folder, so the order of their steps decides the expected names.
 */
#include "KivDropProcessorFixture.h"

#include "media/PdfDocument.h"

using namespace quavelin;
using namespace quavelin::test;

namespace {

class KivDropProcessorPDF : public KivDropProcessorFixture {
protected:
    QUrl pdf(const QString& name, const QStringList& pages) { return QUrl::fromLocalFile(writePDF(inWork(name), pages)); }
    // Gives -1 for a file that cannot be opened, which matches no expected count, so the
    // comparison fails instead of the test reading a missing document.
    static int pagesOf(const QString& path)
    {
        const auto doc = PdfDocument::open(path);
        return doc ? doc->pageCount() : -1;
    }
};

} // namespace

TEST_F(KivDropProcessorPDF, textComesTrimmedOrAsAFile)
{
    const QUrl report = pdf(QStringLiteral("report.pdf"), {QStringLiteral("First page"), QStringLiteral("Second page")});
    const KivDropResult text = KivDropProcessor::pdfText(report, false);
    ASSERT_TRUE(text) << why(text);
    // With false the result holds a text item; std::get throws if it holds a file instead.
    const QString read = std::get<KivDropItem::Text>(*text).text;
    EXPECT_TRUE(read.startsWith(QStringLiteral("First page"))) << read.toStdString();
    EXPECT_TRUE(read.endsWith(QStringLiteral("Second page"))) << read.toStdString();

    const KivDropResult file = KivDropProcessor::pdfText(report, true);
    ASSERT_TRUE(file) << why(file);
    EXPECT_EQ(nameOf(file), QStringLiteral("report-text.txt"));
    // Both ways must give the same text, with the file stored as UTF-8.
    EXPECT_EQ(QString::fromUtf8(readAll(pathOf(file))), read);

    const QString ocrHint = QStringLiteral("This PDF has no selectable text (scanned pages need OCR).");
    // A page of blanks and a damaged file get the same hint: pdfText does not tell them apart,
    // whereas pdfPages and reducePDF report an unreadable PDF.
    for (const QUrl& textless : {pdf(QStringLiteral("blank.pdf"), {QStringLiteral("   ")}),
                                 QUrl::fromLocalFile(writeFile(QStringLiteral("Work/broken.pdf"), "%PDF-1.4 nonsense"))}) {
        const KivDropResult none = KivDropProcessor::pdfText(textless, false);
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().message(), ocrHint);
    }
}

TEST_F(KivDropProcessorPDF, onePageBecomesOneImageBesideThePDF)
{
    const KivDropResult r = KivDropProcessor::pdfPages(pdf(QStringLiteral("report.pdf"), {QStringLiteral("Only page")}),
                                                       KivDropImageFormat::png);
    ASSERT_TRUE(r) << why(r);
    // A single page gets no folder and no number, only the PDF's own name with the image's ending.
    EXPECT_EQ(nameOf(r), QStringLiteral("report.png"));
    // 200 × 100 points at 300 dots per inch.
    EXPECT_EQ(QImage(pathOf(r)).size(), QSize(833, 417));
}

TEST_F(KivDropProcessorPDF, severalPagesGoIntoANewFolderNumberedFromOne)
{
    const QUrl report = pdf(QStringLiteral("report.pdf"), {QStringLiteral("One"), QStringLiteral("Two")});
    const KivDropResult first = KivDropProcessor::pdfPages(report, KivDropImageFormat::jpeg);
    ASSERT_TRUE(first) << why(first);
    EXPECT_EQ(nameOf(first), QStringLiteral("report pages"));
    EXPECT_EQ(listTree(pathOf(first)), (QStringList{"report 001.jpg", "report 002.jpg"}));
    // JPEG data begins with the bytes FF D8, so this checks the content and not just the ending of
    // the name.
    EXPECT_TRUE(readAll(pathOf(first) + QStringLiteral("/report 002.jpg")).startsWith("\xFF\xD8"));

    const KivDropResult second = KivDropProcessor::pdfPages(report, KivDropImageFormat::png);
    ASSERT_TRUE(second) << why(second);
    // A second run gets a folder of its own even though its PNG names would not clash with the
    // JPEGs in the first.
    EXPECT_EQ(nameOf(second), QStringLiteral("report pages 2"));
    EXPECT_EQ(listTree(pathOf(first)).size(), 2) << "the first folder is untouched";
}

TEST_F(KivDropProcessorPDF, aHugePageIsDrawnAtALowerResolutionAndTheOthersAtPrintResolution)
{
    // 200 inches square: 3.6 gigapixels at 300 dots per inch.
    const QUrl poster = QUrl::fromLocalFile(
        writePDF(inWork(QStringLiteral("poster.pdf")), {QStringLiteral("Page 1"), QStringLiteral("Page 2")},
                 QList<QSizeF>{QSizeF(200, 100), QSizeF(14400, 14400)}));
    const KivDropResult r = KivDropProcessor::pdfPages(poster, KivDropImageFormat::jpeg);
    ASSERT_TRUE(r) << why(r);
    // The small page keeps its full 300 dots per inch, so the limit is applied page by page and
    // not to the whole document.
    EXPECT_EQ(QImageReader(pathOf(r) + QStringLiteral("/poster 001.jpg")).size(), QSize(833, 417));
    const QSize huge = QImageReader(pathOf(r) + QStringLiteral("/poster 002.jpg")).size();
    // The full size would be 60000 × 60000, which overflows a 32-bit int, so the product is taken
    // in 64 bits. For a square page the limit of 40 million pixels allows a side of about 6324,
    // roughly 32 dots per inch, and 6324 × 6324 = 39,992,976 lies between the two bounds.
    EXPECT_LE(qint64(huge.width()) * huge.height(), qint64(40'000'000));
    EXPECT_GT(qint64(huge.width()) * huge.height(), qint64(39'000'000)) << "no lower than it must be";
    EXPECT_NEAR(huge.width(), huge.height(), 1);
}

TEST_F(KivDropProcessorPDF, pagesFailWhenNoPageCouldBeStored)
{
    // Each page's file name would be longer than a name may be, while the
    // PDF's and the folder's are not.
    const QString base(248, QLatin1Char('r'));
    const QUrl report = pdf(base + QStringLiteral(".pdf"), {QStringLiteral("One"), QStringLiteral("Two")});
    const KivDropResult r = KivDropProcessor::pdfPages(report, KivDropImageFormat::png);
    ASSERT_FALSE(r) << "an empty folder reported as the pages";
    EXPECT_EQ(r.error().message(), QStringLiteral("The pages couldn't be saved."));
    // The folder could be created although no page fitted in it, so it has to be removed again
    // when the run fails.
    EXPECT_EQ(workFiles(), QStringList{base + QStringLiteral(".pdf")});
}

TEST_F(KivDropProcessorPDF, cancellingPagesLeavesNoHalfFilledFolder)
{
    const QUrl report = pdf(QStringLiteral("report.pdf"), {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    CancelToken cancel;
    // The token is cancelled from within the progress callback, so the run is stopped after it has
    // started on the pages, not before.
    const KivDropResult r = KivDropProcessor::pdfPages(
        report, KivDropImageFormat::png, [&](double f) { if (f > 0.3) cancel.cancel(); }, cancel);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().isCancelled());
    EXPECT_EQ(workFiles(), QStringList{"report.pdf"});
}

TEST_F(KivDropProcessorPDF, unreadablePDFsAreSaidSo)
{
    const QUrl broken = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/broken.pdf"), "not a pdf at all"));
    // Both calls run while this list is built, before the first check, and neither may leave a
    // file behind.
    for (const KivDropResult& r : {KivDropProcessor::pdfPages(broken, KivDropImageFormat::png), KivDropProcessor::reducePDF(broken)}) {
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), QStringLiteral("This PDF couldn't be read."));
    }
    EXPECT_EQ(workFiles(), QStringList{"broken.pdf"});
}

TEST_F(KivDropProcessorPDF, mergeJoinsThePagesInOrderAndNamesWhatItCouldNotRead)
{
    const QUrl three = pdf(QStringLiteral("a.pdf"), {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    const QUrl broken = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/broken.pdf"), "junk"));
    QDir().mkpath(inWork(QStringLiteral("Other")));
    // The second PDF lies in another folder. The merged file is expected beside the first input,
    // and its 3 + 2 pages show that the damaged file in between adds none.
    const QUrl two = QUrl::fromLocalFile(writePDF(inWork(QStringLiteral("Other/b.pdf")), {QStringLiteral("B1"), QStringLiteral("B2")}));

    const KivDropCombinedResult merged = KivDropProcessor::mergePDFs({three, broken, two});
    ASSERT_TRUE(merged) << why(merged);
    EXPECT_EQ(pathOf(merged), inWork(QStringLiteral("Merged.pdf")));
    EXPECT_EQ(pagesOf(pathOf(merged)), 5);
    const QString text = PdfDocument::open(pathOf(merged))->text();
    EXPECT_LT(text.indexOf(QStringLiteral("A3")), text.indexOf(QStringLiteral("B1")));
    // One unreadable input does not fail the merge; it is reported as left out. Only when no input
    // can be read, as in the last case below, is the result an error.
    EXPECT_TRUE(merged->isPartial());
    EXPECT_EQ(merged->leftOut, QList<QUrl>{broken});

    const KivDropCombinedResult again = KivDropProcessor::mergePDFs({three, two});
    ASSERT_TRUE(again) << why(again);
    // The first merge is still in the folder, so this one has to take the next free name.
    EXPECT_EQ(nameOf(again), QStringLiteral("Merged 2.pdf"));
    EXPECT_FALSE(again->isPartial());

    const KivDropCombinedResult none = KivDropProcessor::mergePDFs({broken});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), QStringLiteral("These PDFs couldn't be read."));
}

TEST_F(KivDropProcessorPDF, photosBecomeOnePagePerReadablePhoto)
{
    const QUrl beach = QUrl::fromLocalFile(writeCameraJPEG(inWork(QStringLiteral("beach.jpg")), 300, 200, 6));
    const KivDropCombinedResult one = KivDropProcessor::makePDF({beach});
    ASSERT_TRUE(one) << why(one);
    EXPECT_EQ(nameOf(one), QStringLiteral("beach.pdf"));
    EXPECT_FALSE(one->isPartial());
    const auto doc = PdfDocument::open(pathOf(one));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pageCount(), 1);
    // The picture is stored 300 × 200 but its page is 200 × 300, so the page follows the way the
    // photo is meant to be seen, at one point per pixel.
    EXPECT_EQ(doc->pageSize(0).toSize(), QSize(200, 300)) << "the photo's upright size in points";

    const QUrl png = image(QStringLiteral("b.png"), testPicture(50, 40), "PNG");
    const QUrl junk = QUrl::fromLocalFile(writeFile(QStringLiteral("Work/c.jpg"), "junk"));
    const QUrl gif = image(QStringLiteral("d.gif"), testPicture(30, 30), "GIF");
    const KivDropCombinedResult four = KivDropProcessor::makePDF({beach, png, junk, gif});
    ASSERT_TRUE(four) << why(four);
    // The name counts the four photos handed in, while the PDF has only three pages, since the
    // junk file gives none.
    EXPECT_EQ(nameOf(four), QStringLiteral("KivDrop 4 photos.pdf"));
    EXPECT_EQ(pagesOf(pathOf(four)), 3);
    // Index 1 is the second page, the 50 × 40 PNG, which shows that the pages follow the order of
    // the inputs.
    EXPECT_EQ(PdfDocument::open(pathOf(four))->pageSize(1).toSize(), QSize(50, 40));
    EXPECT_EQ(four->leftOut, QList<QUrl>{junk});

    const KivDropCombinedResult nothing = KivDropProcessor::makePDF({junk});
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().message(), QStringLiteral("These photos couldn't be put in a PDF."));

    CancelToken cancel;
    // Cancelled before the call, so the run must notice the token even with a single photo to
    // place.
    cancel.cancel();
    const KivDropCombinedResult stopped = KivDropProcessor::makePDF({png}, cancel);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().isCancelled());
    EXPECT_FALSE(workFiles().contains(QStringLiteral("b.pdf")));
}

TEST_F(KivDropProcessorPDF, reduceSizeKeepsOnlyASmallerPDF)
{
    // Qt's writer leaves its objects loose; packed into streams they take less room.
    const QUrl photos = QUrl::fromLocalFile(writePDF(inWork(QStringLiteral("scan.pdf")), {QStringLiteral("Page")}));
    // The general compress action takes a PDF as well, and adds "-smaller" to the name instead of
    // replacing the original.
    const KivDropResult smaller = KivDropProcessor::compress(photos, KivDropCompressLevel::balanced);
    ASSERT_TRUE(smaller) << why(smaller);
    EXPECT_EQ(nameOf(smaller), QStringLiteral("scan-smaller.pdf"));
    EXPECT_LT(KivDropProcessor::fileSize(QUrl::fromLocalFile(pathOf(smaller))), KivDropProcessor::fileSize(photos));
    EXPECT_EQ(pagesOf(pathOf(smaller)), 1);

    // Reducing the reduced copy gains nothing more.
    const KivDropResult again = KivDropProcessor::reducePDF(QUrl::fromLocalFile(pathOf(smaller)));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), QStringLiteral("This PDF is already as small as it gets."));
    // A copy that saves nothing is reported as an error and must not stay in the folder.
    EXPECT_FALSE(workFiles().contains(QStringLiteral("scan-smaller-smaller.pdf")));
}
