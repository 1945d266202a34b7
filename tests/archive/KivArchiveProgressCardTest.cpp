/*
 * Checks the archive progress card: which jobs get a row, what each row says, where the panel
 * stands and when it comes and goes. The plain tests pass handmade jobs and screens to static
 * functions of the view and the card. The fixture tests run a real KivArchiveCenter on an engine
 * that does no work and only keeps the completion callbacks, so a started job runs until the test
 * calls its callback. Time passes only through the manual queue, and the pointer is a plain field,
 * so a test decides when a delay ends and where the pointer is.
 */
#include "support/TestHome.h"

#include "archive/views/KivArchiveProgressCard.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/fakes/FakeScreens.h"
#include "platform/fakes/ManualMainQueue.h"
#include "ui/KivEnvironment.h"
#include "ui/KivTheme.h"
#include "ui/KivTooltipStore.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace quavelin;

namespace {

using Job = KivArchiveCenter::Job;
using Kind = KivArchiveCenter::State::Kind;

// Only the fields the rows read are filled in. The finish time, result and failure message stay at
// their defaults, so a test that depends on one has to set it afterwards.
Job makeJob(bool making, Kind kind, QString detail = QStringLiteral("Photos"))
{
    Job j;
    j.id = QUuid::createUuid();
    j.making = making;
    j.title = making ? QStringLiteral("Making ZIP") : QStringLiteral("Extracting");
    j.detail = std::move(detail);
    j.state.kind = kind;
    return j;
}

class ProgressCard : public test::TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The fakes go in before the center and the card are built, so neither gets to work with a
        // real queue or real screens. The two screens stand side by side and meet at x = 1440.
        queue = &Platform::current().installNew<MainQueue, ManualMainQueue>();
        screens = &Platform::current().installNew<Screens, FakeScreens>(
            QList<ScreenInfo>{FakeScreens::make(QStringLiteral("left"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)),
                              FakeScreens::make(QStringLiteral("right"), QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1055))});
        KivArchiveCenter::Engine engine;
        // Keeps the callback instead of calling it. The index in dones is therefore the order in
        // which jobs were started, and a job still waiting for a slot has no entry yet.
        engine.make = [this](const QStringList&, const KivArchiveOptions&, KivArchiver::Progress, KivArchiver::Done<QString> d) {
            dones << std::move(d);
            return KivArchiveTask();
        };
        KivArchiveCenter::Surroundings quiet;
        center = std::make_unique<KivArchiveCenter>(engine, quiet);
        card = std::make_unique<KivArchiveProgressCard>();
        // Reads the field at each call, so a test moves the pointer just by assigning to it.
        card->pointerLocation = [this] { return pointer; };
        card->attach(center.get());
    }
    void TearDown() override
    {
        // The card was given a plain pointer to the center, so it has to go first. Both are
        // released here because members of a fixture are destroyed only after TearDown, when the
        // test home has already been torn down.
        card.reset();
        center.reset();
        TestHome::TearDown();
    }
    void queueJob(const QString& name = QStringLiteral("a.txt"))
    {
        KivArchiveOptions o;
        o.name = QStringLiteral("x");
        center->compress({QUrl::fromLocalFile(home() + QLatin1Char('/') + name)}, o);
    }
    // Draws the view without showing it, so the size has to be set by hand from the size hint. The
    // image starts out transparent, which lets the colour test tell painted pixels from untouched
    // ones.
    QImage render(KivArchiveProgressCardView& view)
    {
        view.setAppearance(1);
        view.resize(view.sizeHint());
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        view.render(&img);
        return img;
    }

    ManualMainQueue* queue = nullptr;
    FakeScreens* screens = nullptr;
    std::unique_ptr<KivArchiveCenter> center;
    std::unique_ptr<KivArchiveProgressCard> card;
    QList<KivArchiver::Done<QString>> dones;
    QPointF pointer{100, 100};
};

} // namespace

// The input is newest first, as the center lists its jobs, and the rows come back reversed.
// Finished jobs stay for 1.5 s: the one that ended 1400 ms ago is kept, the one that ended 1600 ms
// ago is dropped, and three of four remain.
TEST(ProgressCardRows, showActiveJobsAndJustFinishedOnesOldestFirst)
{
    const QDateTime now = QDateTime::currentDateTime();
    Job running = makeJob(true, Kind::running, QStringLiteral("newest"));
    Job recent = makeJob(true, Kind::done, QStringLiteral("recent"));
    recent.finished = now.addMSecs(-1400);
    Job old = makeJob(true, Kind::failed, QStringLiteral("old"));
    old.finished = now.addMSecs(-1600);
    Job queued = makeJob(false, Kind::queued, QStringLiteral("oldest"));
    // The same moment is passed in that the finish times were counted from, so a slow run can't
    // push the 1400 ms job over the limit.
    const QList<Job> rows = KivArchiveProgressCardView::rows({running, recent, old, queued}, now);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].detail, QStringLiteral("oldest"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("recent"));
    EXPECT_EQ(rows[2].detail, QStringLiteral("newest"));
}

TEST(ProgressCardRows, titleAndStateLines)
{
    Job making = makeJob(true, Kind::queued);
    EXPECT_EQ(KivArchiveProgressCardView::titleLine(making), QStringLiteral("Making ZIP: Photos"));
    EXPECT_EQ(KivArchiveProgressCardView::stateLine(making), QStringLiteral("Waiting for a free slot"));
    Job unpacking = makeJob(false, Kind::running, QStringLiteral("a.zip"));
    // A title that must not show up: for unpacking, the line is built from a fixed word and the
    // detail.
    unpacking.title = QStringLiteral("Something else");
    EXPECT_EQ(KivArchiveProgressCardView::titleLine(unpacking), QStringLiteral("Unpacking: a.zip"));
    // A running job has no state line at all, which is different from an empty one.
    EXPECT_FALSE(KivArchiveProgressCardView::stateLine(unpacking).has_value());
    Job done = makeJob(true, Kind::done);
    EXPECT_EQ(KivArchiveProgressCardView::stateLine(done), QStringLiteral("Done"));
    // With a result the line shows the file name without its folder; before that it falls back to
    // a plain word.
    done.result = QStringLiteral("/out/Photos.zip");
    EXPECT_EQ(KivArchiveProgressCardView::stateLine(done), QStringLiteral("Photos.zip"));
    Job failed = makeJob(true, Kind::failed);
    failed.state.message = QStringLiteral("The archive is empty.");
    EXPECT_EQ(KivArchiveProgressCardView::stateLine(failed), QStringLiteral("The archive is empty."));
    EXPECT_EQ(KivArchiveProgressCardView::stateLine(makeJob(true, Kind::cancelled)), QStringLiteral("Cancelled"));
}

// These frames measure y upwards from the bottom, so y is the visible top less 90 less the card's
// height: 875 - 90 - 200 = 585. x is the middle less half the width: 720 - 250 = 470, and on the
// right screen 1440 + 960 - 250 = 2150. Without a screen the same sums start from zero and give
// -250 and -390.
TEST(ProgressCardPlace, topCentreNinetyPointsBelowTheVisibleTop)
{
    ScreenInfo s;
    s.visibleFrame = QRectF(0, 0, 1440, 875);
    EXPECT_EQ(KivArchiveProgressCard::frameFor(QSizeF(500, 200), s), QRectF(470, 585, 500, 200));
    s.visibleFrame = QRectF(1440, 0, 1920, 1055);
    EXPECT_EQ(KivArchiveProgressCard::frameFor(QSizeF(500, 300), s), QRectF(2150, 665, 500, 300));
    EXPECT_EQ(KivArchiveProgressCard::frameFor(QSizeF(500, 300), std::nullopt), QRectF(-250, -390, 500, 300));
}

TEST_F(ProgressCard, comesUpForAJobAndFadesAwayOnePointTwoSecondsAfterTheLastEnds)
{
    EXPECT_EQ(card->panel(), nullptr);
    queueJob();
    ASSERT_NE(card->panel(), nullptr);
    ASSERT_NE(card->host(), nullptr);
    EXPECT_EQ(card->host()->sizeHint().width(), 500);
    QWidget* first = card->panel();

    dones[0](QStringLiteral("/out/x.zip"));
    EXPECT_TRUE(card->hidePending());
    queue->advance(1.0);
    EXPECT_EQ(card->panel(), first);
    // A new job within the 1.2 s keeps the same card.
    queueJob(QStringLiteral("b.txt"));
    EXPECT_FALSE(card->hidePending());
    EXPECT_EQ(card->panel(), first);

    // The countdown starts anew here. 0.6 s and 0.61 s add up to 1.21 s, just past the limit, so
    // the panel would still be there if the refresh in between had restarted the wait.
    dones[1](QStringLiteral("/out/y.zip"));
    queue->advance(0.6);
    // A refresh while ending does not move the hide later.
    card->refresh();
    queue->advance(0.61);
    EXPECT_EQ(card->panel(), nullptr);

    queueJob(QStringLiteral("c.txt"));
    ASSERT_NE(card->panel(), nullptr);
    EXPECT_NE(card->panel(), first);
}

// The expected frames are computed with frameFor and then turned into Qt's coordinates, where y
// grows downwards, because the panel's geometry is a Qt one.
TEST_F(ProgressCard, followsThePointerToItsScreen)
{
    queueJob();
    const QSize size = card->host()->sizeHint();
    const QRect onLeft = screens->geometry().toQt(KivArchiveProgressCard::frameFor(size, screens->screens()[0])).toRect();
    EXPECT_EQ(card->panel()->geometry(), onLeft);
    // x = 2000 lies on the right screen, which spans 1440 to 3360. Nothing tells the card about
    // the move; it has to notice by itself within the 0.1 s that pass next.
    pointer = QPointF(2000, 500);
    queue->advance(0.1);
    const QRect onRight = screens->geometry().toQt(KivArchiveProgressCard::frameFor(size, screens->screens()[1])).toRect();
    EXPECT_EQ(card->panel()->geometry(), onRight);
}

TEST_F(ProgressCard, showsFourRowsAndCountsTheRest)
{
    for (int i = 0; i < 6; ++i)
        queueJob(QStringLiteral("f%1").arg(i));
    KivArchiveProgressCardView view(center.get());
    view.show();
    const auto buttons = view.cancelButtons();
    // Six jobs are active, so two of them are only counted in the overflow line.
    ASSERT_EQ(buttons.size(), 4);
    // Oldest first: the first row is the first job queued.
    EXPECT_EQ(buttons[0].first, center->jobs().last().id);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(buttons[i].second.top(), buttons[i - 1].second.bottom());

    const int withOverflow = view.sizeHint().height();
    if (auto out = qEnvironmentVariable("QUAVELIN_CARD_SNAPSHOT"); !out.isEmpty())
        render(view).save(out + QStringLiteral("-rows.png"));
    // Two cancelled jobs leave the card once their 1.5 s have passed, and the overflow line with them.
    center->cancel(center->jobs()[0].id);
    // jobs() is newest first, so indexes 0 and 1 are the two jobs beyond the fourth row. The four
    // visible rows stay as they are, and the loss of height comes from the overflow line alone.
    center->cancel(center->jobs()[1].id);
    // The view's clock is moved 2 s ahead, past the 1.5 s, so the test doesn't have to wait.
    view.now = [] { return QDateTime::currentDateTime().addSecs(2); };
    EXPECT_EQ(view.cancelButtons().size(), 4);
    EXPECT_GT(withOverflow - view.sizeHint().height(), 10);
}

TEST_F(ProgressCard, cancelOnARowCancelsItsJob)
{
    queueJob(QStringLiteral("a"));
    queueJob(QStringLiteral("b"));
    queueJob(QStringLiteral("c"));
    KivArchiveProgressCardView view(center.get());
    view.show();
    const auto buttons = view.cancelButtons();
    ASSERT_EQ(buttons.size(), 3);
    // No callback has been called, so the earlier jobs still hold their slots and the third has to
    // wait. Cancelling must work for a job that never started.
    const QUuid waiting = buttons[2].first;
    EXPECT_EQ(center->job(waiting)->state.kind, Kind::queued);
    // The click lands on whatever control the row shows there.
    const QPoint at = buttons[2].second.center().toPoint();
    QWidget* target = view.childAt(at);
    ASSERT_NE(target, nullptr);
    // Resting on Cancel explains it.
    const QPointF inside = target->mapFrom(&view, at);
    QEnterEvent enter(inside, inside, target->mapToGlobal(inside));
    QCoreApplication::sendEvent(target, &enter);
    // The tooltip comes up after a delay on the manual queue, so without this step none would be
    // active yet.
    queue->advance(0.35);
    KivTooltipStore* tips = KivEnvironment::tooltipStore(target);
    ASSERT_NE(tips, nullptr);
    ASSERT_TRUE(tips->active().has_value());
    EXPECT_EQ(tips->active()->text, QString::fromLatin1(KivArchiveProgressCardView::cancelHelp));
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&view, at));
    EXPECT_EQ(center->job(waiting)->state.kind, Kind::cancelled);
    // The row now says so, and offers no Cancel any more.
    EXPECT_EQ(view.cancelButtons().size(), 2);
}

TEST_F(ProgressCard, drawsTheOutcomeMarksInTheThemeColours)
{
    queueJob(QStringLiteral("good"));
    queueJob(QStringLiteral("bad"));
    dones[0](QStringLiteral("/out/good.zip"));
    // The message is long enough to wrap, so the red mark is also checked on a row taller than the
    // others.
    dones[1](std::unexpected(KivArchiveError::failed(QStringLiteral("A long message that explains at length what went wrong with "
                                                                    "this archive so that it needs two lines or more to show."))));
    KivArchiveProgressCardView view(center.get());
    const QImage img = render(view);
    if (auto out = qEnvironmentVariable("QUAVELIN_CARD_SNAPSHOT"); !out.isEmpty())
        img.save(out + QStringLiteral("-outcomes.png"));
    // Each row's mark sits 10 points into the row, 26 points square; its centre holds the glyph's colour.
    auto near = [](QColor a, QColor b) { return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40; };
    // Only the columns of the marks are scanned, from 10 to 36 points into the row, so coloured
    // text or bars further right don't count. All heights are scanned, so the test needn't know
    // where each row begins.
    const double rowLeft = KivArchiveProgressCardView::outerPadding + KivArchiveProgressCardView::cardPadding;
    int green = 0;
    int red = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = int(rowLeft + 10); x < int(rowLeft + 36); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Soft edges and unpainted pixels are blended with what lies behind them, so their
            // colour says nothing about the theme.
            if (c.alpha() < 250)
                continue;
            green += near(c, KivTheme::green);
            red += near(c, KivTheme::red);
        }
    }
    EXPECT_GT(green, 40);
    EXPECT_GT(red, 40);
}

TEST_F(ProgressCard, aFailureShowsAtMostTwoLinesOfItsMessage)
{
    const QString twoLines = QStringLiteral("A long message that explains at length what went wrong with this archive so that it needs two lines.");
    // Measures a card with a single failed row. The height is read before clearFinished, which
    // takes the row away again so that the next call starts with an empty center.
    auto heightFor = [&](const QString& message) {
        queueJob(QStringLiteral("bad"));
        dones.last()(std::unexpected(KivArchiveError::failed(message)));
        KivArchiveProgressCardView view(center.get());
        view.show();
        view.sync();
        const int h = view.sizeHint().height();
        center->clearFinished();
        return h;
    };
    const int oneLine = heightFor(QStringLiteral("Short."));
    const int two = heightFor(twoLines);
    EXPECT_GT(two, oneLine);
    // Three times the text must give the same height as once, which shows that the message is cut
    // at two lines and not merely wrapped.
    EXPECT_EQ(heightFor(twoLines + QLatin1Char(' ') + twoLines + QLatin1Char(' ') + twoLines), two);
}
