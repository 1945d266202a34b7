#pragma once

#include "platform/Platform.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quavelin::test {

// Roots every path at a fresh temporary home and drops every installed
// platform service before and after the test.
class TestHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_dir.path(); }
    // Writes bytes to a path below the home, creating folders.
    QString writeFile(const QString& relative, const QByteArray& bytes);

private:
    QTemporaryDir m_dir;
};

} // namespace quavelin::test
