#pragma once
// The declared shape of a budget file: tables, columns and indexes.
#include <QString>
#include <memory>
#include <vector>

enum TColumnType {
    ctUnknown,
    ctAutoNumber,
    ctLongInteger,
    ctByte,
    ctNumber,
    ctCurrency,
    ctString,
    ctDateTime
};

struct TFieldDescription
{
    TFieldDescription(const QString &name, TColumnType type, int size = 0, int decimals = 0);
    QString Name; // lower case
    TColumnType FieldType;
    int Size;     // characters for ctString, 0 otherwise
    int Decimals; // reported precision of a column read from a file; never compared
};

struct TIndexDescription
{
    TIndexDescription(const QString &name, const QString &definition);
    QString Name;       // lower case
    QString Definition; // lower-case column list, "," separated
};

// An ordered list owning its items, looked up by name without regard to case.
template <typename T>
class TNamedList
{
public:
    T *add(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    T *find(const QString &name) const
    {
        for (const auto &i : m_items)
            if (i->Name.compare(name, Qt::CaseInsensitive) == 0)
                return i.get();
        return nullptr;
    }
    int count() const { return int(m_items.size()); }
    T *at(int i) const { return m_items[size_t(i)].get(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

struct TTableStructure
{
    explicit TTableStructure(const QString &name);
    QString Name; // lower case
    TNamedList<TFieldDescription> Fields;
    TNamedList<TIndexDescription> Indexes;

    TFieldDescription *AddField(std::unique_ptr<TFieldDescription> field);
    TFieldDescription *AddField(const QString &name, TColumnType type, int size = 0, int decimals = 0);
    TIndexDescription *AddIndex(std::unique_ptr<TIndexDescription> index);
    TIndexDescription *AddIndex(const QString &name, const QString &definition);
};

class TSchema
{
public:
    virtual ~TSchema() = default;
    TTableStructure *AddTable(std::unique_ptr<TTableStructure> table);
    TTableStructure *AddTable(const QString &name);
    TNamedList<TTableStructure> FTables;
};

// The tables of a budget file.
class TApplicationSchema : public TSchema
{
public:
    TApplicationSchema();
};
