#pragma once
// Golden files under tests/data/bank: the expected text of a parse, compared
// whole. NUBRA_REGENERATE_GOLDEN=1 rewrites them (on purpose only).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace banktest {

inline QString dataPath(const QString& name) { return QStringLiteral(NUBRA_SOURCE_DIR "/tests/data/bank/") + name; }

inline QByteArray readData(const QString& name)
{
    QFile f(dataPath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

inline void expectGolden(const QString& name, const QString& actual)
{
    if (qEnvironmentVariableIsSet("NUBRA_REGENERATE_GOLDEN")) {
        QFile f(dataPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    EXPECT_EQ(QString::fromUtf8(readData(name)).toStdString(), actual.toStdString()) << name.toStdString();
}

} // namespace banktest
