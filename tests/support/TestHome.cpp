/*
 * Gives a test a temporary folder as its home and resets the shared platform state around it.
 * SetUp points Paths at the folder after the reset, and TearDown undoes both, so nothing installed
 * by one test reaches the next.
 */
#include "support/TestHome.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quavelin::test {

void TestHome::SetUp()
{
    // A fatal assertion: without a folder the test must not go on to redirect paths.
    ASSERT_TRUE(m_dir.isValid());
    Platform::current().reset();
    Paths::setHomeForTesting(m_dir.path());
}

void TestHome::TearDown()
{
    Platform::current().reset();
    Paths::clearTestingOverrides();
}

QString TestHome::writeFile(const QString& relative, const QByteArray& bytes)
{
    // The returned path is absolute, and an empty string means the file could not be opened.
    const QString path = m_dir.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

} // namespace quavelin::test
