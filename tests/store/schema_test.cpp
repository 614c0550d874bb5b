/*
 * Tests how TADODBSchema brings a SQLite ledger file into line with TApplicationSchema. It covers
 * building the whole schema in an empty file, adding missing columns and then their indexes, and
 * rebuilding text columns to the declared size while keeping rows, indexes and the autoincrement
 * counter. It also checks that extra tables and columns are left alone, that an index on the wrong
 * columns is recreated, and that a plain integer key is turned into an autonumber. SchemaFixture
 * gives each test its own new file, and check() runs one pass and returns the SQL it executed, so
 * an empty result means the file already matched. The static clause builders are tested
 * separately.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "store/db_schema.h"
#include "support/test_env.h"

#include <QDir>

namespace {

struct SchemaFixture : ::testing::Test
{
    // ASSERT here aborts the test before its body if the file cannot be created or opened.
    void SetUp() override
    {
        file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    }
    // A new TADODBSchema on each call, so executedStatements holds only this pass's SQL.
    QStringList check()
    {
        TADODBSchema s(db);
        s.PerformCheck(schema);
        return s.executedStatements();
    }
    // The column name is compared case-insensitively; the declared type text is returned, or an
    // empty string when the column is absent.
    QString columnType(const QString &table, const QString &column)
    {
        for (const auto &c : db.columns(table))
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.declaredType;
        return {};
    }
    // Names are lowercased so the tests can compare them without regard to the case stored in the
    // file.
    QStringList indexNames(const QString &table)
    {
        QStringList names;
        for (const auto &i : db.indexes(table))
            names << i.name.toLower();
        return names;
    }
    QString file;
    TDbConnection db;
    TApplicationSchema schema;
};

} // namespace

TEST_F(SchemaFixture, EmptyFileGetsTheWholeSchemaAndSecondCheckIsSilent)
{
    const QStringList first = check();
    // Categories is the first table built, with its key declared inline as the PrimaryKey
    // constraint.
    EXPECT_EQ(first.first(),
              QStringLiteral("CREATE TABLE categories (catid INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,"
                             "name TEXT(31),typeid TINYINT,color TEXT(31),backcolor TEXT(31),groupname TEXT(31))"));
    // 8 tables and 9 separate CREATE INDEX statements make up the full schema.
    EXPECT_EQ(first.filter(QStringLiteral("CREATE TABLE")).size(), 8);
    EXPECT_EQ(first.filter(QStringLiteral("CREATE INDEX")).size(), 9);
    // The second pass is empty, so a file that already matches is left untouched.
    EXPECT_TRUE(check().isEmpty());

    // Every declared type reads back as itself.
    TADODBSchema reader(db);
    TNamedList<TTableStructure> actual;
    // The structures are read back from the file so that each declared field's type and size can
    // be compared with what the file reports.
    reader.GetTableStructures(actual);
    for (const auto &declared : schema.FTables) {
        const TTableStructure *t = actual.find(declared->Name);
        ASSERT_TRUE(t);
        for (const auto &f : declared->Fields) {
            const TFieldDescription *have = t->Fields.find(f->Name);
            ASSERT_TRUE(have) << f->Name.toStdString();
            EXPECT_EQ(have->FieldType, f->FieldType) << f->Name.toStdString();
            EXPECT_EQ(have->Size, f->Size) << f->Name.toStdString();
        }
        // The inline PrimaryKey constraint must appear among the indexes under the name
        // primarykey.
        EXPECT_TRUE(t->Indexes.find(QStringLiteral("primarykey")));
    }
}

TEST_F(SchemaFixture, MissingColumnsAreAddedInDeclarationOrderThenTheirIndexes)
{
    // Only the first eight columns exist, plus one row; filtering on " transactions " keeps just
    // this table's statements.
    db.execute(QStringLiteral("CREATE TABLE transactions (tid INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,"
                              "tdate DATETIME,inflow MONEY,outflow MONEY,catid INTEGER,typeid TINYINT,atid INTEGER,notes TEXT(200))"));
    db.execute(QStringLiteral("INSERT INTO transactions (tdate, notes) VALUES ('2024-03-01', 'kept')"));
    const QStringList run = check().filter(QStringLiteral(" transactions "));
    const QStringList expected{
        QStringLiteral("ALTER TABLE transactions ADD COLUMN reference TEXT(63)"),
        QStringLiteral("ALTER TABLE transactions ADD COLUMN account TEXT(24)"),
        QStringLiteral("ALTER TABLE transactions ADD COLUMN stamp DATETIME"),
        QStringLiteral("ALTER TABLE transactions ADD COLUMN acid INTEGER"),
        QStringLiteral("ALTER TABLE transactions ADD COLUMN cleared TINYINT"),
        QStringLiteral("ALTER TABLE transactions ADD COLUMN xferid INTEGER"),
        QStringLiteral("CREATE INDEX tdate ON transactions (tdate)"),
        QStringLiteral("CREATE INDEX catid ON transactions (catid)"),
        QStringLiteral("CREATE INDEX typeid ON transactions (typeid)"),
        QStringLiteral("CREATE INDEX atid ON transactions (atid)"),
        QStringLiteral("CREATE INDEX reference ON transactions (reference)"),
        QStringLiteral("CREATE INDEX stamp ON transactions (stamp)"),
        QStringLiteral("CREATE INDEX acctdate ON transactions (acid,tdate)"),
    };
    EXPECT_EQ(run, expected);
    // Adding columns must not disturb existing data.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT notes FROM transactions")).toString(), QStringLiteral("kept"));
}

TEST_F(SchemaFixture, TextSizesAreBroughtToTheDeclaredSizeKeepingRowsIndexesAndCounter)
{
    struct Case { const char *declared; };
    // One size is below and one above the declared TEXT(31); both must be rebuilt to 31.
    for (const Case &c : {Case{"TEXT(20)"}, Case{"TEXT(50)"}}) {
        SCOPED_TRACE(c.declared);
        // sqlite_sequence exists only once an AUTOINCREMENT table has been created, so its
        // categories entry is cleared only when the table is present, giving each case a fresh
        // counter.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='sqlite_sequence'")).toInt())
            db.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'categories'"));
        db.execute(QStringLiteral("DROP TABLE IF EXISTS categories"));
        db.execute(QStringLiteral("CREATE TABLE categories (catid INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,"
                                  "name %1,typeid TINYINT,color TEXT(31),backcolor TEXT(31),groupname TEXT(31),extra TEXT(5))")
                       .arg(QLatin1String(c.declared)));
        // groupname matches a declared index, while myextra is the file's own index on a column
        // the schema lacks.
        db.execute(QStringLiteral("CREATE INDEX groupname ON categories (groupname)"));
        db.execute(QStringLiteral("CREATE INDEX myextra ON categories (extra)"));
        for (int i = 0; i < 5; ++i)
            db.execute(QStringLiteral("INSERT INTO categories (name, extra) VALUES (?1, 'x')"), {{QString(), QStringLiteral("Food %1").arg(i)}});
        db.execute(QStringLiteral("DELETE FROM categories WHERE catid >= 4")); // ids 4 and 5 must never come back

        const QStringList run = check();
        EXPECT_TRUE(run.join(QLatin1Char('\n')).contains(QLatin1String("name TEXT(31)")));
        EXPECT_EQ(columnType(QStringLiteral("categories"), QStringLiteral("name")), QStringLiteral("TEXT(31)"));
        // The undeclared extra column keeps its own type through the rebuild.
        EXPECT_EQ(columnType(QStringLiteral("categories"), QStringLiteral("extra")), QStringLiteral("TEXT(5)"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM categories")).toInt(), 3);
        EXPECT_TRUE(indexNames(QStringLiteral("categories")).contains(QStringLiteral("myextra")));
        EXPECT_TRUE(indexNames(QStringLiteral("categories")).contains(QStringLiteral("groupname")));
        db.execute(QStringLiteral("INSERT INTO categories (name) VALUES ('new')"));
        EXPECT_EQ(db.lastInsertId(), 6);
        EXPECT_TRUE(check().isEmpty());
    }
}

TEST_F(SchemaFixture, ExtrasAreUntouchedAndCaseDoesNotMatter)
{
    // Mixed-case table and column names must match the lowercase schema; mine is an undeclared
    // column.
    db.execute(QStringLiteral("CREATE TABLE CatImLe (CILID INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,"
                              "PatternType TINYINT,Pattern TEXT(200),CatId INTEGER,VOrder INTEGER,mine TEXT(3))"));
    db.execute(QStringLiteral("CREATE TABLE myown (a INTEGER)"));
    check();
    const QStringList tables = db.tableNames();
    EXPECT_TRUE(tables.contains(QStringLiteral("myown")));
    EXPECT_TRUE(tables.contains(QStringLiteral("CatImLe")));
    // tableNames reports the stored case, so the table was not renamed to lowercase.
    EXPECT_FALSE(tables.contains(QStringLiteral("catimle")));
    EXPECT_EQ(columnType(QStringLiteral("catimle"), QStringLiteral("mine")), QStringLiteral("TEXT(3)"));
}

TEST_F(SchemaFixture, IndexOnOtherColumnsIsRecreated)
{
    check();
    db.execute(QStringLiteral("DROP INDEX catid"));
    // The index keeps the declared name catid but covers different columns, so check drops it
    // (quoting the name) and recreates it on catid alone.
    db.execute(QStringLiteral("CREATE INDEX catid ON transactions (catid, tdate)"));
    const QStringList run = check();
    EXPECT_EQ(run, QStringList({QStringLiteral("DROP INDEX \"catid\""), QStringLiteral("CREATE INDEX catid ON transactions (catid)")}));
}

TEST_F(SchemaFixture, PrimaryKeyIndexIsNeverDropped)
{
    check();
    TADODBSchema s(db);
    // A direct request to drop the primary key index must execute nothing.
    s.DropDBIndex(QStringLiteral("transactions"), QStringLiteral("primarykey"));
    EXPECT_TRUE(s.executedStatements().isEmpty());
}

TEST_F(SchemaFixture, PlainIntegerKeyBecomesAutoNumberWithRowsKept)
{
    // The key is INTEGER PRIMARY KEY without AUTOINCREMENT; check must rebuild it as an
    // autonumber, keep the atid 9 row and then report nothing on a second pass.
    db.execute(QStringLiteral("CREATE TABLE schedule (atid INTEGER PRIMARY KEY,tnext DATETIME,tend DATETIME,stype TINYINT,"
                              "inflow MONEY,outflow MONEY,catid INTEGER,typeid TINYINT,notes TEXT(200),hold TINYINT)"));
    db.execute(QStringLiteral("INSERT INTO schedule (atid, notes) VALUES (9, 'rent')"));
    check();
    EXPECT_TRUE(db.columns(QStringLiteral("schedule")).first().autoIncrement);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT notes FROM schedule WHERE atid = 9")).toString(), QStringLiteral("rent"));
    EXPECT_TRUE(check().isEmpty());
}

TEST(SchemaClauses, FieldClausesAndTypes)
{
    struct Case { TColumnType type; int size; const char *clause; };
    // The name X comes out lowercased; ctUnknown falls back to TEXT(10), and only the ctString
    // case here carries its size.
    const Case cases[] = {
        {ctUnknown, 0, "x TEXT(10)"}, {ctLongInteger, 0, "x INTEGER"}, {ctByte, 0, "x TINYINT"},
        {ctNumber, 0, "x FLOAT"}, {ctCurrency, 0, "x MONEY"}, {ctString, 63, "x TEXT(63)"},
        {ctDateTime, 0, "x DATETIME"},
        {ctAutoNumber, 0, "x INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TADODBSchema::GetFieldClause(TFieldDescription(QStringLiteral("X"), c.type, c.size)),
                  QLatin1String(c.clause));
    // Semicolon-separated fields are lowercased and joined with commas; the index clause also
    // lowercases the index name.
    EXPECT_EQ(TADODBSchema::GetIndexExpression({QStringLiteral("CatId;TDate")}), QStringLiteral("catid,tdate"));
    EXPECT_EQ(TADODBSchema::GetIndexClause(TIndexDescription(QStringLiteral("Tdate"), QStringLiteral("TDATE"))),
              QStringLiteral("tdate (tdate)"));
}
