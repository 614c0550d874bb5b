#pragma once
// The contract of every translatable object (windows and the data module) and a
// table-driven way to implement it.
//
// A window declares its keys once, in its constructor, then starts translation:
//
//     Texts().property(15001, laName, "text")
//            .property(15002, this, "windowTitle")
//            .text(15003, [this](const QString &v) { grid->setHeader(0, v); })
//            .message(msgCategoryExists);        // a TMessageText, shown later
//     StartTranslation();                         // English texts, then the current language
//
// and the destructor of ITranslatable unregisters it from the translator.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TParlexTranslator;
class TMessageText;

class ITranslatable
{
public:
    ITranslatable() = default;
    // A copy is a new object: it is not registered anywhere.
    ITranslatable(const ITranslatable &) {}
    ITranslatable &operator=(const ITranslatable &) { return *this; }
    // Unregisters the object from every translator that still holds it, so a
    // destroyed object is never called again.
    virtual ~ITranslatable();

    // Applies one text; unknown keys (0 included) are ignored.
    virtual void Translate(quint16 iKey, const QString &value) = 0;
    // The object's section in the language file: its class name ("TfmCategory", "TDM").
    virtual QString GetTranslateSectionName() const = 0;
    // Called once after all keys of a translation pass.
    virtual void PostTranslate() {}

private:
    friend class TParlexTranslator;
    QList<TParlexTranslator *> m_registeredWith;
};

// The program name inserted into the texts of keys 26001 "Welcome to %s!",
// 29003 "About %s" and 29127 "%s Files" when they are applied.
QString ProgramName();
bool IsProgramNameKey(quint16 key);
// The value as it is applied: with the program name inserted for those keys,
// unchanged for every other key (their placeholders are filled when shown).
QString TextForKey(quint16 key, const QString &value);

// Key -> what applying a text to that key does. One key may do several things.
class TTranslationTable
{
public:
    using TSetter = std::function<void(const QString &)>;

    // Any action.
    TTranslationTable &text(quint16 key, TSetter setter);
    // Stores the text in a string the object owns.
    TTranslationTable &text(quint16 key, QString *target);
    // Sets a property of a QObject ("text", "toolTip", "windowTitle", "title", ...).
    // Nothing happens once the object is gone.
    TTranslationTable &property(quint16 key, QObject *object, const char *propertyName);
    // A message variable; its key is its own.
    TTranslationTable &message(TMessageText &message);

    // Runs every action of the key with TextForKey(key, value). False when the key is unknown.
    bool apply(quint16 key, const QString &value) const;
    // Applies the built-in English text of every key of the section that the
    // table knows, except message variables (they keep their current text and
    // fall back to English on their own). Keys missing from en.lng are left alone.
    void applyBuiltin(const QString &section) const;

    bool contains(quint16 key) const;
    // The key has an action other than a message variable's.
    bool hasAction(quint16 key) const;
    QList<quint16> keys() const;

private:
    struct TEntry
    {
        quint16 key;
        bool isMessage;
        TSetter setter;
    };
    QList<TEntry> m_entries;
};

// ITranslatable through a TTranslationTable.
class TTranslatableObject : public ITranslatable
{
public:
    explicit TTranslatableObject(QString sectionName);
    // The table's actions point into this object.
    TTranslatableObject(const TTranslatableObject &) = delete;
    TTranslatableObject &operator=(const TTranslatableObject &) = delete;

    void Translate(quint16 iKey, const QString &value) override;
    QString GetTranslateSectionName() const override;
    void PostTranslate() override {}

protected:
    TTranslationTable &Texts() { return m_texts; }
    const TTranslationTable &Texts() const { return m_texts; }
    // Built-in English texts of the table's keys, then the current language of
    // the translator (which registers the object for language switches).
    void StartTranslation();
    void StartTranslation(TParlexTranslator &translator);

private:
    QString m_sectionName;
    TTranslationTable m_texts;
};
