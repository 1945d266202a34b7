// The generated cue files and the Qt Multimedia player, against a private
// PulseAudio server with a null sink.
#include "platform/SoundPlayer.h"
#include "support/TestHome.h"
#include "ui/UISoundFeedback.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace quavelin;

namespace {

// The header numbers as readWav finds them, with bits counted for one sample of one channel; data
// holds just the sample bytes that follow the header.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    QByteArray data;
};

// Reads fixed offsets rather than walking the chunks, so it takes only the plain layout where
// "data" starts at byte 36. A file with another chunk in between gives nullopt, as does one that
// cannot be opened.
std::optional<Wav> readWav(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray b = f.readAll();
    // The size test comes first: the lambdas below index b up to byte 43 and do no checking of
    // their own.
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE" || b.mid(12, 4) != "fmt " || b.mid(36, 4) != "data")
        return std::nullopt;
    // WAV numbers are little-endian. The uchar casts keep bytes above 127 from being
    // sign-extended: 44 AC in hex gives 0x44 | 0xAC << 8 = 44100.
    auto u16 = [&](int o) { return int(uchar(b[o]) | uchar(b[o + 1]) << 8); };
    auto u32 = [&](int o) { return int(u16(o) | u16(o + 2) << 16); };
    // mid() stops at the end of the file, so a header that claims more bytes than are present
    // gives shorter data.
    Wav w{u16(20), u16(22), u32(24), u16(34), b.mid(44, u32(40))};
    return w;
}

// Takes the samples of all channels together as little-endian signed 16-bit numbers: bytes 00 C0
// are -16384 and count as 16384. Empty input gives 0 and an odd last byte is ignored. Widening to
// int before abs() lets -32768 become 32768.
int peakOf(const QByteArray& pcm16)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm16.size(); i += 2)
        peak = std::max(peak, std::abs(int(qint16(uchar(pcm16[i]) | uchar(pcm16[i + 1]) << 8))));
    return peak;
}

// One cue stands for the whole set: the first default folder that holds it wins. The result is
// empty when none does, so callers assert on it before they build paths.
QString cueFolder()
{
    for (const QString& f : UISoundFeedback::defaultSoundFolders())
        if (QFileInfo::exists(f + QStringLiteral("/KivDelete_App_Open.wav")))
            return f;
    return {};
}

} // namespace

TEST(UISoundCues, everyCueIsAShortQuietDistinctWav)
{
    const QString folder = cueFolder();
    ASSERT_FALSE(folder.isEmpty()) << "the build makes share/quavelin/Sounds beside the binaries";
    // The hash covers the samples and not the header or name, so two cues with the same sound
    // collapse into one entry and the final count falls short.
    QSet<QByteArray> digests;
    for (UISound s : allUISounds()) {
        const QString name = rawValue(s);
        const std::optional<Wav> w = readWav(folder + QLatin1Char('/') + name + QStringLiteral(".wav"));
        ASSERT_TRUE(w) << name.toStdString();
        EXPECT_EQ(w->format, 1);
        EXPECT_EQ(w->bits, 16);
        EXPECT_EQ(w->rate, 44100);
        // Bytes divided by bytes per second, with 2 bytes a sample as checked above: a mono cue of
        // 44100 bytes lasts 0.5 s.
        const double seconds = double(w->data.size()) / (w->channels * 2 * 44100);
        EXPECT_GT(seconds, 0.02) << name.toStdString();
        EXPECT_LT(seconds, 0.8) << name.toStdString();
        const int peak = peakOf(w->data);
        EXPECT_GT(peak, 3000) << name.toStdString();
        EXPECT_LT(peak, 16384) << name.toStdString(); // below -6 dBFS
        // No click at the end: the last samples are near silence.
        EXPECT_LT(peakOf(w->data.right(64)), 800) << name.toStdString();
        digests << QCryptographicHash::hash(w->data, QCryptographicHash::Sha1);
    }
    EXPECT_EQ(digests.size(), uiSoundCount);
}

// A private PulseAudio daemon with one null sink, reached through PULSE_SERVER.
class SoundServer {
public:
    // Blocks until the server's socket exists or the start has failed. Each early return first
    // puts a text in failure, and running() only looks at that, so tests must ask it before they
    // use env or address.
    SoundServer()
    {
        // parec belongs to the check because the playback test records with it.
        if (!QFileInfo(QStringLiteral("/usr/bin/pulseaudio")).isExecutable() || !QFileInfo(QStringLiteral("/usr/bin/parec")).isExecutable()) {
            failure = "pulseaudio or parec is not installed";
            return;
        }
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = runtime.filePath(QStringLiteral("native"));
        QFile pa(runtime.filePath(QStringLiteral("test.pa")));
        if (!pa.open(QIODevice::WriteOnly)) {
            failure = "cannot write the server's script";
            return;
        }
        // With -n the default script is not loaded, so these lines are the server's whole setup.
        // Anonymous access spares clients the cookie, and the null sink brings the sinkA.monitor
        // source that the recorder listens to.
        pa.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket.toUtf8() + "\n"
                 "load-module module-null-sink sink_name=sinkA\n"
                 "set-default-sink sinkA\n");
        // Closing flushes the script to disk before the server reads it.
        pa.close();
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime.path());
        env.insert(QStringLiteral("PULSE_STATE_PATH"), runtime.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("HOME"), runtime.path());
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // Without --exit-idle-time=-1 the server could quit while no client is connected. Staying
        // in the foreground keeps it a direct child that QProcess can end, and its log goes to
        // stderr for the failure text.
        server.start(QStringLiteral("/usr/bin/pulseaudio"),
                     {QStringLiteral("-n"), QStringLiteral("-F"), pa.fileName(), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--use-pid-file=no"), QStringLiteral("--daemonize=no"), QStringLiteral("--log-target=stderr")});
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(socket) && t.elapsed() < 8000 && server.state() != QProcess::NotRunning)
            QThread::msleep(20);
        // The socket alone decides, whatever ended the loop. The server is killed and waited for
        // first, so that readAll() gets its complete output.
        if (!QFileInfo::exists(socket)) {
            server.kill();
            server.waitForFinished(2000);
            failure = "pulseaudio did not start: " + server.readAll().toStdString();
            return;
        }
        address = "unix:" + socket.toUtf8();
        // Set before the first use of Qt Multimedia in this process.
        setenv("PULSE_SERVER", address.constData(), 1);
        // env was copied before setenv(), so the recorder would not see the address without this
        // entry.
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(address));
    }
    ~SoundServer()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        server.waitForFinished(3000);
        unsetenv("PULSE_SERVER");
    }
    bool running() const { return failure.empty(); }

    std::string failure;
    // Declared before server and so destroyed after it: the folder with the socket outlives the
    // process that uses it.
    QTemporaryDir runtime;
    QProcessEnvironment env;
    QProcess server;
    QByteArray address;
};

TEST(UISoundCues, qtPlayerRefusesFilesItCannotPlay)
{
    SoundServer sound;
    if (!sound.running())
        GTEST_SKIP() << sound.failure;
    QTemporaryDir dir;
    // The file closes when the lambda returns, so the bytes are on disk before makeVoice() opens
    // the path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString folder = cueFolder();
    ASSERT_FALSE(folder.isEmpty());
    QtSoundPlayer player;
    // With an output at hand a good file gives a voice...
    EXPECT_NE(player.makeVoice(folder + QStringLiteral("/KivDelete_App_Click.wav")), nullptr);
    // ...and these do not.
    EXPECT_EQ(player.makeVoice(dir.filePath(QStringLiteral("absent.wav"))), nullptr);
    EXPECT_EQ(player.makeVoice(write("empty.wav", {})), nullptr);
    EXPECT_EQ(player.makeVoice(write("text.wav", QByteArray("not a sound at all, only some text here"))), nullptr);
    QByteArray adpcm;
    {
        QFile good(folder + QStringLiteral("/KivDelete_App_Click.wav"));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        adpcm = good.readAll();
        // Byte 20 is the low byte of the format number that readWav takes from the same offset.
        // All else stays as in the cue that just gave a voice, so only the format can cause the
        // refusal.
        adpcm[20] = 2; // a compressed sample format
    }
    EXPECT_EQ(player.makeVoice(write("adpcm.wav", adpcm)), nullptr);
}

TEST(UISoundCues, aPlayedCueReachesTheSoundServer)
{
    const QString folder = cueFolder();
    ASSERT_FALSE(folder.isEmpty());
    SoundServer sound;
    if (!sound.running())
        GTEST_SKIP() << sound.failure;

    QProcess recorder;
    recorder.setProcessEnvironment(sound.env);
    recorder.start(QStringLiteral("/usr/bin/parec"),
                   {QStringLiteral("--latency-msec=20"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                    QStringLiteral("--rate=44100"), QStringLiteral("-d"), QStringLiteral("sinkA.monitor")});
    ASSERT_TRUE(recorder.waitForStarted(5000));

    QByteArray captured;
    // Alternates between Qt's events, which the player needs, and draining the recorder. A plain
    // sleep would hold up both.
    auto pump = [&](int ms) {
        QElapsedTimer w;
        w.start();
        while (w.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            recorder.waitForReadyRead(10);
            captured += recorder.readAllStandardOutput();
        }
    };
    pump(300);
    const int silence = peakOf(captured);

    {
        QtSoundPlayer player;
        std::unique_ptr<SoundVoice> voice = player.makeVoice(folder + QStringLiteral("/KivDelete_App_Open.wav"));
        ASSERT_NE(voice, nullptr);
        voice->prepare();
        voice->setVolume(1.0f);
        pump(300); // the effect decodes its file in the background
        // Drops what was recorded during loading, so the final peak comes from after the start.
        captured.clear();
        EXPECT_TRUE(voice->playFromStart());
        // Longer than the 0.8 s limit on cues, which leaves room for latency.
        pump(1500);
    }
    recorder.kill();
    recorder.waitForFinished(2000);

    EXPECT_EQ(silence, 0);
    // The cue peaks at about 0.4 of full scale.
    EXPECT_GT(peakOf(captured), 4000);
}
