/*
 * Implements the table-driven translation contract. A TTranslationTable collects per-key actions
 * (setters, properties, message variables). TTranslatableObject feeds that table the built-in
 * English texts of its section first, then the translator's lines for the current language.
 * Program-name keys get the name inserted before any action runs. ITranslatable's destructor walks
 * its back-links so no translator keeps a pointer to a destroyed object.
 */
#include "translatable.h"

#include "builtin_languages.h"
#include "key_use.h"
#include "message_format.h"
#include "message_text.h"
#include "translator.h"

ITranslatable::~ITranslatable()
{
    // RemoveForm edits m_registeredWith; work on a copy.
    const QList<TParlexTranslator *> translators = m_registeredWith;
    for (TParlexTranslator *translator : translators)
        translator->RemoveForm(this);
}

QString ProgramName() { return QStringLiteral("Tallowby"); }

bool IsProgramNameKey(quint16 key) { return key == 26001 || key == 29003 || key == 29127; }

QString TextForKey(quint16 key, const QString &value)
{
    return IsProgramNameKey(key) ? formatMessage(value, {ProgramName()}) : value;
}

TTranslationTable &TTranslationTable::text(quint16 key, TSetter setter)
{
    m_entries.append(TEntry{key, false, std::move(setter)});
    return *this;
}

TTranslationTable &TTranslationTable::text(quint16 key, QString *target)
{
    // Only the pointer is captured, so the string must live as long as the table.
    return text(key, [target](const QString &value) { *target = value; });
}

TTranslationTable &TTranslationTable::property(quint16 key, QObject *object, const char *propertyName)
{
    // QPointer turns null when the QObject is destroyed, so a later language switch skips it; the
    // name is copied because the caller's char pointer need not outlive the table.
    const QPointer<QObject> guard(object);
    const QByteArray name(propertyName);
    return text(key, [guard, name](const QString &value) {
        if (guard)
            guard->setProperty(name.constData(), value);
    });
}

TTranslationTable &TTranslationTable::message(TMessageText &message)
{
    // Only the address is kept, so the TMessageText must outlive the table; isMessage makes
    // applyBuiltin and hasAction pass this entry over.
    TMessageText *target = &message;
    m_entries.append(TEntry{message.key(), true, [target](const QString &value) { target->set(value); }});
    return *this;
}

bool TTranslationTable::apply(quint16 key, const QString &value) const
{
    if (key == 0)
        return false;
    bool known = false;
    QString text;
    for (const TEntry &entry : m_entries) {
        if (entry.key != key)
            continue;
        // The text is built once, on the first match, and shared by every action of the key: two
        // entries for 29003 both receive the value with the program name already filled in.
        if (!known)
            text = TextForKey(key, value);
        known = true;
        entry.setter(text);
    }
    return known;
}

void TTranslationTable::applyBuiltin(const QString &section) const
{
    const QHash<quint16, QString> english = builtinSection(section);
    for (const TEntry &entry : m_entries) {
        if (entry.isMessage)
            continue;
        const auto it = english.constFind(entry.key);
        if (it != english.constEnd())
            entry.setter(TextForKey(entry.key, *it));
    }
}

bool TTranslationTable::hasAction(quint16 key) const
{
    for (const TEntry &entry : m_entries)
        if (entry.key == key && !entry.isMessage)
            return true;
    return false;
}

bool TTranslationTable::contains(quint16 key) const
{
    for (const TEntry &entry : m_entries)
        if (entry.key == key)
            return true;
    return false;
}

QList<quint16> TTranslationTable::keys() const
{
    QList<quint16> result;
    // Duplicates are dropped, keeping the order in which keys were first added.
    for (const TEntry &entry : m_entries)
        if (!result.contains(entry.key))
            result.append(entry.key);
    return result;
}

TTranslatableObject::TTranslatableObject(QString sectionName) : m_sectionName(std::move(sectionName)) {}

void TTranslatableObject::Translate(quint16 iKey, const QString &value)
{
    // A message variable counts when it is shown, not when it receives its text.
    if (m_texts.apply(iKey, value) && KeyUse::IsRecording() && m_texts.hasAction(iKey))
        KeyUse::Record(m_sectionName, iKey);
}

QString TTranslatableObject::GetTranslateSectionName() const { return m_sectionName; }

void TTranslatableObject::StartTranslation() { StartTranslation(ParlexTranslator()); }

void TTranslatableObject::StartTranslation(TParlexTranslator &translator)
{
    // English goes first, so every key the current language lacks still shows the built-in text;
    // the translator's pass then overwrites what it has and registers the object.
    m_texts.applyBuiltin(m_sectionName);
    translator.Translate(this);
}
