#pragma once
// The local store's files in a private data folder, on an injected clock.
#include "model/serialization/Config.h"
#include "model/serialization/zSqliteManager.h"

#include "TestSupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace storetest {

// A moment well inside the ten-digit range of Unix seconds, where the stored times compare
// as texts the way they compare as numbers.
constexpr uint kNow = 1760000000;
constexpr uint kDay = 86400;

class StoreFixture : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    std::unique_ptr<qortest::ScopedEnvironment> dataHome;
    uint now = kNow;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        dataHome = std::make_unique<qortest::ScopedEnvironment>("XDG_DATA_HOME",
                                                                 temp.filePath(QStringLiteral("xdg")).toUtf8());
        zSqliteManager::setClock([this] { return now; });
    }

    void TearDown() override
    {
        zSqliteManager::setClock({});
        dataHome.reset();
    }

    static QString dataFile(const QString &name) { return zSqliteManager::dataFolder() + name; }

    static void writeState(const QByteArray &value)
    {
        ASSERT_TRUE(qortest::writeFile(dataFile(QStringLiteral("serialization_state.ini")),
                                       value.isNull() ? QByteArray() : "[datastate]\nstate=" + value + "\n"));
    }

public:
    static QVariant stateValue()
    {
        Config state;
        state.init(dataFile(QStringLiteral("serialization_state.ini")));
        return state.value(QStringLiteral("datastate"), QStringLiteral("state"));
    }

    // Runs sql with values bound on a connection of its own to one of the two files, from
    // the calling thread; the first column of every row comes back.
    static QVariantList query(const QString &file, const QString &sql, const QVariantList &values = {})
    {
        QVariantList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-reader"));
            db.setDatabaseName(dataFile(file));
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.prepare(sql));
            for (const QVariant &value : values)
                q.addBindValue(value);
            EXPECT_TRUE(q.exec()) << sql.toStdString();
            while (q.next())
                rows.append(q.value(0));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-reader"));
        return rows;
    }

protected:
    static QVariantList pages(const QString &sql = QStringLiteral("SELECT c_virovovu_raw FROM t_virovovu_page_1_1"),
                              const QVariantList &values = {})
    {
        return query(QStringLiteral("serialization.data"), sql, values);
    }

    static QVariantList common(const QString &sql, const QVariantList &values = {})
    {
        return query(QStringLiteral("commonserializetion.data"), sql, values);
    }
};

} // namespace storetest
