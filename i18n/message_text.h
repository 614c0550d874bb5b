#pragma once
// A message variable: a text that code shows later (message box, list entry,
// default value). It holds the built-in English text until a translation sets
// it, and is read at the moment the message is shown.
//
//     static TMessageText msgDeleteCategory(u"TfmCategory", 15012);
//     ...
//     Texts().message(msgDeleteCategory);                      // in the table
//     ask(msgDeleteCategory.format({categoryName}));           // when shown
#include <QList>
#include <QString>
#include <QVariantList>

class TMessageText
{
public:
    TMessageText(const char16_t *section, quint16 key);
    TMessageText(const QString &section, quint16 key);
    ~TMessageText();
    TMessageText(const TMessageText &) = delete;
    TMessageText &operator=(const TMessageText &) = delete;

    QString section() const { return m_section; }
    quint16 key() const { return m_key; }

    // The last text applied, or the built-in English text.
    QString text() const;
    operator QString() const { return text(); }
    // text() with its "%s"/"%d" filled by position (see formatMessage).
    QString format(const QVariantList &args) const;

    // Used by the translation table (the program name is already inserted).
    void set(const QString &value);
    // Back to the built-in English text.
    void reset();

    // Every message variable of the program whose key en.lng lacks, as
    // "Section/key"; a test of each folder can assert it is empty.
    static QStringList MissingBuiltinTexts();

private:
    QString m_section;
    quint16 m_key;
    bool m_isSet = false;
    QString m_value;
};
