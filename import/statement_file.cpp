#include "import/statement_file.h"

#include <QFile>
#include <QStringDecoder>

QString DecodeWindows1252(const QByteArray &bytes)
{
    // 0x80-0x9F; the rest of the code page equals Latin-1.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

QString DecodeStatementBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Default);
        return decoder.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Default);
        return decoder.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

namespace {

// Calls line(from, length) for every line of text: lines end with CR LF, LF or
// CR, and a final line end adds no empty line.
template <typename F>
void forEachLine(QStringView text, F &&line)
{
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    const char16_t *start = begin;
    const char16_t *p = begin;
    while (p < end) {
        const char16_t ch = *p;
        // Nearly every character is above CR: one test each.
        if (ch > u'\r' || (ch != u'\r' && ch != u'\n')) {
            ++p;
            continue;
        }
        line(start - begin, p - start);
        if (ch == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        start = ++p;
    }
    if (start < end)
        line(start - begin, end - start);
}

// Rough line count for reserving: one line per 24 characters.
qsizetype expectedLines(qsizetype size)
{
    return size / 24 + 1;
}

} // namespace

QStringList SplitStatementLines(const QString &text)
{
    QStringList lines;
    lines.reserve(expectedLines(text.size()));
    forEachLine(text, [&](qsizetype from, qsizetype length) {
        lines.append(QString(text.constData() + from, length));
    });
    return lines;
}

QList<QStringView> StatementLineViews(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(expectedLines(text.size()));
    forEachLine(text, [&](qsizetype from, qsizetype length) { lines.append(text.sliced(from, length)); });
    return lines;
}

QString StatementFileTooLarge()
{
    return QStringLiteral("file too large: a statement file has at most %1 MB").arg(kMaxStatementFileSize >> 20);
}

bool ReadStatementText(const QString &fileName, QString &text, QString *error)
{
    text.clear();
    QFile file(fileName);
    const QString cannotRead = QStringLiteral("cannot read: %1");
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = cannotRead.arg(file.errorString());
        return false;
    }
    const QString tooLarge = StatementFileTooLarge();
    if (!file.isSequential() && file.size() > kMaxStatementFileSize) {
        if (error)
            *error = tooLarge;
        return false;
    }
    // Read in chunks so that devices without a size (or growing files) stop at the limit too.
    QByteArray bytes;
    if (!file.isSequential())
        bytes.reserve(qsizetype(file.size()));
    for (;;) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > kMaxStatementFileSize) {
            if (error)
                *error = tooLarge;
            return false;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = cannotRead.arg(file.errorString());
        return false;
    }
    text = DecodeStatementBytes(bytes);
    return true;
}

bool LoadStatementLines(const QString &fileName, QStringList &lines, QString *error)
{
    lines.clear();
    QString text;
    if (!ReadStatementText(fileName, text, error))
        return false;
    lines = SplitStatementLines(text);
    return true;
}
