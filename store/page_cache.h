#pragma once
// A larger page cache for the length of one big piece of work (a large undo, a
// sync run): the default one makes every row such work touches at random a read
// from the file. The connection's own size is put back afterwards.
#include "store/engine.h"

class TPageCacheScope
{
public:
    TPageCacheScope(TDbConnection &db, qint64 kibibytes) : m_db(db)
    {
        m_before = db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kibibytes));
    }
    ~TPageCacheScope()
    {
        try {
            m_db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_before));
        } catch (const TDbError &) {
        }
    }
    TPageCacheScope(const TPageCacheScope &) = delete;
    TPageCacheScope &operator=(const TPageCacheScope &) = delete;

private:
    TDbConnection &m_db;
    qint64 m_before = 0;
};
