/*
 * Checks StrictIsoDay, which reads a day from stored date text, against Qt's ISO reading of the
 * first ten characters. Wherever StrictIsoDay returns a day, it must be Qt's day, and its UTF-16
 * and UTF-8 overloads must agree, even when both return nothing. The fixture gives each test a
 * fresh budget file with an untyped table. The test stores fixed edge forms and seeded random
 * variants, reads each back as text and compares the three readings.
 */
#include <gtest/gtest.h>

#include "store/engine.h"
#include "store/iso_day.h"
#include "support/test_env.h"

#include <QDir>
#include <QRandomGenerator>

namespace {
struct IsoDay : ::testing::Test
{
    void SetUp() override
    {
        const QString file = QDir(freshTestDir()).filePath(QStringLiteral("values.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // Columns a and b have no declared type, so SQLite keeps each value with the type it was
        // bound with; the integer, real and blob forms stay as they are until read back as text.
        db.execute(QStringLiteral("CREATE TABLE v (id INTEGER PRIMARY KEY, a, b)"));
    }
    void add(const QVariant &a, const QVariant &b = {})
    {
        db.execute(QStringLiteral("INSERT INTO v (a, b) VALUES (?1, ?2)"), {{QString(), a}, {QString(), b}});
    }
    TDbConnection db;
};
} // namespace

// Every stored form, and a few thousand random ones: a day read directly is the
// day Qt reads from the first ten characters, from the text and from its bytes.
TEST_F(IsoDay, StrictIsoDayEqualsQtsReading)
{
    const QVariant forms[] = {
        QVariant(), QStringLiteral("2024-05-03"), QStringLiteral("2024-05-03 12:30:00"), QStringLiteral("2024-05-031"),
        QStringLiteral("2024-02-29"), QStringLiteral("2023-02-29"), QStringLiteral("2024-13-01"), QStringLiteral("2024-00-10"),
        QStringLiteral("2024-05-00"), QStringLiteral("0000-01-01"), QStringLiteral("0001-01-01"), QStringLiteral("9999-12-31"),
        QStringLiteral("-001-01-01"), QStringLiteral("+024-05-03"), QStringLiteral(" 024-05-03"), QStringLiteral("2024-5-3"),
        QStringLiteral("2024/05/03"), QStringLiteral("2024.05.03"), QStringLiteral("2024-05-3x"), QStringLiteral("20240503"),
        QStringLiteral("2024\u221205\u221203"), QStringLiteral("\u0662\u0660\u0662\u0664-05-03"), QStringLiteral(""),
        QStringLiteral("2024-05-"), QVariant(qlonglong(20240503)), QVariant(2024.5), QVariant(QByteArray("2024-05-03", 10)),
    };
    TDbTransaction tr(db);
    for (const QVariant &f : forms)
        add(f);
    // The fixed seed gives the same 3000 forms on every run. One to three of the first twelve
    // characters are replaced, then the text is cut to 8 to 16 characters, so a result such as
    // 2024-05- with no day can occur.
    QRandomGenerator random(19);
    const QString alphabet = QStringLiteral("0123456789-+ ./x");
    for (int i = 0; i < 3000; ++i) {
        QString s = QStringLiteral("2024-05-03 10:00");
        const int changes = 1 + int(random.bounded(3));
        for (int c = 0; c < changes; ++c)
            s[int(random.bounded(12))] = alphabet[int(random.bounded(int(alphabet.size())))];
        add(s.left(8 + int(random.bounded(9))));
    }
    tr.commit();
    TDbQuery q = db.query(QStringLiteral("SELECT a FROM v ORDER BY id"));
    int rows = 0, valid = 0, strict = 0;
    while (q.next()) {
        const QString text = q.text(0);
        const QDate expected = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
        // Each length is counted in units of its own encoding. For the forms with U+2212 or
        // Arabic-Indic digits the UTF-8 byte count is larger than the UTF-16 count, and there the
        // two overloads could part.
        const std::optional<QDate> day = StrictIsoDay(text.utf16(), text.size());
        const QByteArray bytes = text.toUtf8();
        const std::optional<QDate> fromBytes = StrictIsoDay(bytes.constData(), bytes.size());
        if (day) {
            EXPECT_EQ(*day, expected) << text.toStdString();
            ++strict;
        }
        EXPECT_EQ(day, fromBytes) << text.toStdString();
        valid += expected.isValid();
        ++rows;
    }
    EXPECT_EQ(rows, int(std::size(forms)) + 3000);
    EXPECT_GT(valid, 300); // the random forms are not all invalid
    EXPECT_GT(strict, 300); // nor all left to Qt's parser
    EXPECT_EQ(StrictIsoDay(u"2024-05-03 08:00", 16), QDate(2024, 5, 3));
    EXPECT_EQ(StrictIsoDay(u"2024-5-3", 8), std::nullopt);
}
