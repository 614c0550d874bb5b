/*
 * Builds the schema description. Constructors store names in lower case, and each Add method wraps
 * a new item in a unique_ptr and hands it to the owning TNamedList. The returned pointer stays
 * valid while the list lives, since growing the vector moves only the owning pointers.
 */
#include "schema_model.h"

TFieldDescription::TFieldDescription(const QString &name, TColumnType type, int size, int decimals)
    : Name(name.toLower()), FieldType(type), Size(size), Decimals(decimals)
{
}

// The definition's column list is lower-cased as well as the name.
TIndexDescription::TIndexDescription(const QString &name, const QString &definition)
    : Name(name.toLower()), Definition(definition.toLower())
{
}

TTableStructure::TTableStructure(const QString &name) : Name(name.toLower()) {}

TFieldDescription *TTableStructure::AddField(std::unique_ptr<TFieldDescription> field)
{
    // Names are not checked here: a duplicate is appended, and find then returns the earlier item.
    return Fields.add(std::move(field));
}

TFieldDescription *TTableStructure::AddField(const QString &name, TColumnType type, int size, int decimals)
{
    return AddField(std::make_unique<TFieldDescription>(name, type, size, decimals));
}

TIndexDescription *TTableStructure::AddIndex(std::unique_ptr<TIndexDescription> index)
{
    return Indexes.add(std::move(index));
}

TIndexDescription *TTableStructure::AddIndex(const QString &name, const QString &definition)
{
    return AddIndex(std::make_unique<TIndexDescription>(name, definition));
}

TTableStructure *TSchema::AddTable(std::unique_ptr<TTableStructure> table)
{
    return FTables.add(std::move(table));
}

TTableStructure *TSchema::AddTable(const QString &name)
{
    return AddTable(std::make_unique<TTableStructure>(name));
}
