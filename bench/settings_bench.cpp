// Loading and saving the settings domain, which every launch does first.
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quavelin;

namespace {

// Cycles through four value types, so 50 keys give 13 booleans, 13 integers, 12 strings and 12
// blobs. The 512-byte blobs make up most of the data.
QVariantMap sampleDomain(int keys)
{
    QVariantMap m;
    for (int i = 0; i < keys; ++i) {
        const QString k = QStringLiteral("quavelinSetting%1").arg(i);
        switch (i % 4) {
        case 0: m.insert(k, i % 3 == 0); break;
        case 1: m.insert(k, i * 7); break;
        case 2: m.insert(k, QStringLiteral("value %1").arg(i)); break;
        default: m.insert(k, QByteArray(512, char('a' + i % 26))); break;
        }
    }
    return m;
}

void parseDomain(benchmark::State& state)
{
    // Serialized once outside the loop, so only parsing is timed. The argument is the number of
    // keys, and the size of this text gives the throughput.
    const QByteArray xml = PropertyList::serialize(sampleDomain(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyList::parse(xml));
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}
BENCHMARK(parseDomain)->Arg(50)->Arg(500);

void openAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.plist"));
    {
        // This block writes the starting file untimed, and its object is gone before the loop
        // opens the same path.
        UserDefaults d(QStringLiteral("d"), path);
        const QVariantMap m = sampleDomain(int(state.range(0)));
        for (auto it = m.begin(); it != m.end(); ++it)
            d.set(it.key(), it.value());
        d.synchronize();
    }
    int n = 0;
    for (auto _ : state) {
        UserDefaults d(QStringLiteral("d"), path);
        // The counter differs on each pass, so synchronize() has a changed value to save every
        // time.
        d.set(QStringLiteral("counter"), ++n);
        d.synchronize();
    }
}
BENCHMARK(openAndSave)->Arg(50)->Arg(500);

} // namespace

BENCHMARK_MAIN();
