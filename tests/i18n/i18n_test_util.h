/*
 * Lets gtest print QString values in failed expectations, writes or copies .lng files into a test
 * folder, and stops the run with qFatal when such a file cannot be made.
 */
#pragma once
// Helpers shared by the translator tests.
#include "i18n/translatable.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Writes <code>.lng in folder; Truncate makes a second write replace the earlier content.
inline void writeLng(const QString &folder, const QString &code, const QByteArray &content)
{
    QFile file(QDir(folder).filePath(code + QStringLiteral(".lng")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(content);
}

inline void copyFixture(const QString &name, const QString &folder)
{
    const QString target = QDir(folder).filePath(name);
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::copy(fixturePath(QStringLiteral("lng/") + name), target))
        qFatal("cannot copy fixture %s", qPrintable(name));
}

// Writes every call it gets into a log shared by several objects: "Section key=value"
// and "Section post".
class TRecorder : public ITranslatable
{
public:
    TRecorder(QString section, QStringList *log) : m_section(std::move(section)), m_log(log) {}

    void Translate(quint16 iKey, const QString &value) override
    {
        m_log->append(QStringLiteral("%1 %2=%3").arg(m_section).arg(iKey).arg(value));
        // Runs after the call is logged, so a test can act in the middle of a translation pass.
        if (onTranslate)
            onTranslate();
    }
    QString GetTranslateSectionName() const override { return m_section; }
    void PostTranslate() override { m_log->append(m_section + QStringLiteral(" post")); }

    std::function<void()> onTranslate;

private:
    QString m_section;
    // Not owned; the list must outlive every recorder writing to it.
    QStringList *m_log;
};
