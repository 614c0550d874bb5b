/*
 * Every TMessageText adds itself to a process-wide list when constructed and removes itself when
 * destroyed; MissingBuiltinTexts checks the live variables against en.lng through this list.
 * text() returns the value a translation set, and records the use while recording is on. Otherwise
 * it falls back to the built-in English text through TextForKey.
 */
#include "message_text.h"

#include "builtin_languages.h"
#include "key_use.h"
#include "message_format.h"
#include "translatable.h"

static QList<const TMessageText *> &allMessageTexts()
{
    // Never destroyed: message variables made before the list (or destroyed after it at exit) still find it.
    static auto *list = new QList<const TMessageText *>;
    return *list;
}

TMessageText::TMessageText(const char16_t *section, quint16 key)
    : TMessageText(QString::fromUtf16(section), key)
{
}

TMessageText::TMessageText(const QString &section, quint16 key)
    : m_section(section), m_key(key)
{
    allMessageTexts().append(this);
}

TMessageText::~TMessageText() { allMessageTexts().removeOne(this); }

QString TMessageText::text() const
{
    if (m_isSet) {
        if (KeyUse::IsRecording())
            KeyUse::Record(m_section, m_key);
        return m_value;
    }
    return TextForKey(m_key, builtinText(m_section, m_key));
}

QString TMessageText::format(const QVariantList &args) const { return formatMessage(text(), args); }

void TMessageText::set(const QString &value)
{
    m_value = value;
    m_isSet = true;
}

void TMessageText::reset()
{
    m_value.clear();
    m_isSet = false;
}

QStringList TMessageText::MissingBuiltinTexts()
{
    QStringList missing;
    // Only variables alive at the time of the call are checked, since destroyed ones have left the
    // list.
    for (const TMessageText *m : allMessageTexts())
        if (builtinText(m->m_section, m->m_key).isEmpty())
            missing.append(QStringLiteral("%1/%2").arg(m->m_section).arg(m->m_key));
    return missing;
}
