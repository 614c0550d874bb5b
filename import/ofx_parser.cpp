#include "import/ofx_parser.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "import/parsed_transaction.h"
#include "import/parser_helper.h"
#include "import/parse_utils.h"

// ---------------------------------------------------------------- body

qsizetype OFXBodyStartInLine(QStringView line)
{
    qsizetype lt = line.indexOf(u'<');
    const qsizetype gt = line.indexOf(u'>');
    if (lt < 0 || gt < 0 || gt < lt)
        return -1;
    // OFX 2 files often carry <?xml ...?><?OFX ...?><OFX> on one line.
    while (lt + 1 < line.size() && line[lt + 1] == u'?') {
        const qsizetype end = line.indexOf(u"?>", lt + 2);
        if (end < 0)
            return -1;
        lt = line.indexOf(u'<', end + 2);
        if (lt < 0)
            return -1;
    }
    const qsizetype tagEnd = line.indexOf(u'>', lt);
    if (tagEnd < 0)
        return -1;
    if (line.sliced(lt, tagEnd - lt + 1).compare(u"<OFX>", Qt::CaseInsensitive) != 0)
        return -1;
    return tagEnd + 1;
}

namespace {

template <typename Lines>
TOFXBody bodyText(const Lines &lines)
{
    TOFXBody body;
    qsizetype first = 0;
    qsizetype start = -1;
    for (; first < lines.size(); ++first) {
        start = OFXBodyStartInLine(lines[first]);
        if (start >= 0)
            break;
    }
    if (start < 0)
        return body;
    body.Found = true;
    qsizetype total = 0;
    for (qsizetype i = first; i < lines.size(); ++i)
        total += lines[i].size();
    // Copied straight into one buffer: an append call per line costs more than the copy.
    body.Text.resize(total);
    char16_t *out = reinterpret_cast<char16_t *>(body.Text.data());
    char16_t *const begin = out;
    auto put = [&out](QStringView part) {
        std::copy(part.utf16(), part.utf16() + part.size(), out);
        out += part.size();
    };
    put(QStringView(lines[first]).sliced(start).trimmed());
    for (qsizetype i = first + 1; i < lines.size(); ++i)
        put(QStringView(lines[i]).trimmed());
    body.Text.truncate(out - begin);
    return body;
}

} // namespace

TOFXBody OFXBodyText(const QStringList &lines)
{
    return bodyText(lines);
}

// ---------------------------------------------------------------- tokens

TOFXTokenizer::TOFXTokenizer(QStringView body)
    : m_body(body)
{
}

TOFXTokenizer::TOFXTokenizer(QStringView body, bool complete)
    : m_body(body), m_complete(complete)
{
}

namespace {

constexpr QStringView kCDataOpen = u"<![CDATA[";
constexpr QStringView kCDataClose = u"]]>";

// Position of c in text at or after from, or text.size(): tokens are short, so a
// plain loop beats the general search.
qsizetype findChar(QStringView text, qsizetype from, char16_t c)
{
    const char16_t *d = text.utf16();
    const qsizetype n = text.size();
    while (from < n && d[from] != c)
        ++from;
    return from;
}

} // namespace

bool TOFXTokenizer::NextView(QStringView &tag, QStringView &value)
{
    const qsizetype n = m_body.size();
    // The cached "<" / ">" positions stay valid while they are not behind m_pos,
    // which keeps runs of stray ">" (or text without any "<") linear.
    for (;;) {
        if (m_pos >= n)
            return false;
        if (m_nextLt < m_pos)
            m_nextLt = findChar(m_body, m_pos, u'<');
        if (m_nextGt < m_pos)
            m_nextGt = findChar(m_body, m_pos, u'>');
        if (m_nextLt >= n || m_nextGt >= n) {
            // Text still to come may hold the missing "<" or ">".
            if (m_complete)
                m_pos = n;
            return false;
        }
        if (m_nextGt < m_nextLt) {
            m_pos = m_nextGt + 1; // stray ">": drop it and look again
            continue;
        }
        break;
    }
    const qsizetype lt = m_nextLt;
    const qsizetype gt = m_nextGt;
    tag = m_body.sliced(lt, gt - lt + 1);
    qsizetype valueEnd = findChar(m_body, gt + 1, u'<');
    // A CDATA section is part of the value, whatever "<" or ">" it holds.
    m_valueHasCData = false;
    while (valueEnd + 1 < n && m_body[valueEnd + 1] == u'!' && m_body.sliced(valueEnd).startsWith(kCDataOpen)) {
        m_valueHasCData = true;
        const qsizetype close = m_body.indexOf(kCDataClose, valueEnd + kCDataOpen.size());
        if (close < 0) {
            if (!m_complete)
                return false; // the section goes on in the text still to come
            valueEnd = n;
            break;
        }
        valueEnd = findChar(m_body, close + kCDataClose.size(), u'<');
    }
    if (valueEnd >= n && !m_complete)
        return false; // the value may go on in the text still to come
    value = m_body.sliced(gt + 1, valueEnd - gt - 1);
    m_pos = valueEnd;
    m_nextLt = valueEnd;
    return true;
}

bool TOFXTokenizer::Next(QString &tag, QString &value)
{
    QStringView t, v;
    if (!NextView(t, v))
        return false;
    tag = t.toString().toUpper();
    value = v.trimmed().toString();
    return true;
}

// ---------------------------------------------------------------- dates

namespace {

int ofxDatePart(QStringView text, qsizetype from, qsizetype length)
{
    if (from >= text.size())
        return 0;
    bool ok = false;
    const int v = text.sliced(from, std::min(length, text.size() - from)).toInt(&ok);
    return ok ? v : 0;
}

} // namespace

TOFXDateParts OFXSplitDate(QStringView text)
{
    TOFXDateParts parts;
    QStringView datePart = text;
    QStringView zone;
    const qsizetype bracket = text.indexOf(u'[');
    if (bracket >= 0) {
        datePart = text.first(bracket);
        zone = text.sliced(bracket + 1);
    }
    int msec = 0;
    const qsizetype dot = datePart.indexOf(u'.');
    if (dot >= 0) {
        // OFX always writes the fraction with a point, whatever the user's locale.
        bool ok = false;
        const double fraction = QLocale::c().toDouble(datePart.sliced(dot), &ok);
        if (ok && fraction >= 0 && fraction < 1)
            msec = int(fraction * 1000);
        datePart = datePart.first(dot);
    }
    const QDate date(ofxDatePart(datePart, 0, 4), ofxDatePart(datePart, 4, 2),
                     ofxDatePart(datePart, 6, 2));
    const int h = ofxDatePart(datePart, 8, 2);
    const int m = ofxDatePart(datePart, 10, 2);
    const int s = ofxDatePart(datePart, 12, 2);
    if (!date.isValid() || !QTime::isValid(h, m, s, msec))
        return parts;
    parts.Date = date;
    parts.Time = QTime(h, m, s, msec);
    if (!zone.isEmpty()) {
        parts.HasZone = true;
        qsizetype end = zone.indexOf(u':');
        if (end < 0)
            end = zone.indexOf(u']');
        const QStringView offsetText = end < 0 ? zone : zone.first(end);
        bool ok = false;
        const double hours = QLocale::c().toDouble(offsetText.trimmed(), &ok);
        // Zones run from -12 to +14; anything far outside is no offset at all.
        if (ok && std::isfinite(hours) && std::fabs(hours) <= 24)
            parts.OffsetSeconds = int(std::lround(hours * 60)) * 60;
    }
    return parts;
}

QDateTime TOFXParser::OFXStrToDate(const QString &text)
{
    const TOFXDateParts parts = OFXSplitDate(text);
    if (!parts.Date.isValid())
        return {};
    if (!parts.HasZone)
        return QDateTime(parts.Date, parts.Time);
    const QDateTime universal =
        QDateTime(parts.Date, parts.Time, QTimeZone::utc()).addSecs(-parts.OffsetSeconds);
    return universal.toLocalTime();
}

namespace {

// OFXSplitDate(text).Date without its costs for the usual all-digit text: the
// fraction and the zone never change the calendar date, and a fraction always
// gives valid milliseconds.
QDate ledgerDateOf(QStringView text)
{
    QStringView datePart = text;
    const qsizetype bracket = datePart.indexOf(u'[');
    if (bracket >= 0)
        datePart = datePart.first(bracket);
    const qsizetype dot = datePart.indexOf(u'.');
    if (dot >= 0)
        datePart = datePart.first(dot);
    const char16_t *d = datePart.utf16();
    const qsizetype n = datePart.size();
    for (qsizetype i = 0; i < n; ++i)
        if (d[i] < u'0' || d[i] > u'9')
            return OFXSplitDate(text).Date;
    // Digits from..from+length, cut at the end; none at all count as 0.
    auto number = [&](qsizetype from, qsizetype length) {
        int v = 0;
        for (qsizetype i = from; i < from + length && i < n; ++i)
            v = v * 10 + (d[i] - u'0');
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    if (!QDate::isValid(year, month, day) || !QTime::isValid(number(8, 2), number(10, 2), number(12, 2)))
        return QDate();
    return QDate(year, month, day);
}

} // namespace

QDate TOFXParser::OFXStrToLedgerDate(const QString &text)
{
    return ledgerDateOf(text);
}

// ---------------------------------------------------------------- statements

namespace {

// The investment aggregates that hold one transaction each.
const QString kInvestmentActions[] = {
    QStringLiteral("BUYDEBT"), QStringLiteral("BUYMF"), QStringLiteral("BUYOPT"), QStringLiteral("BUYOTHER"),
    QStringLiteral("BUYSTOCK"), QStringLiteral("CLOSUREOPT"), QStringLiteral("INCOME"), QStringLiteral("INVEXPENSE"),
    QStringLiteral("JRNLFUND"), QStringLiteral("JRNLSEC"), QStringLiteral("MARGININTEREST"), QStringLiteral("REINVEST"),
    QStringLiteral("RETOFCAP"), QStringLiteral("SELLDEBT"), QStringLiteral("SELLMF"), QStringLiteral("SELLOPT"),
    QStringLiteral("SELLOTHER"), QStringLiteral("SELLSTOCK"), QStringLiteral("SPLIT"), QStringLiteral("TRANSFER"),
};

enum class TTag {
    Other,
    BankStart, CardStart, InvestStart,
    StatementEnd,
    AcctType,
    StatementDetail,
    TrnOpen, TrnClose,
    Date, Amount, FitId, Name, Memo, CheckNum,
    TrnDetail,
    Status, StatusEnd, StatusCode, StatusSeverity, StatusMessage,
};

struct TTagName
{
    std::u16string_view Name;
    TTag Kind;
};

// Sorted by name for binary search.
constexpr TTagName kTags[] = {
    {u"</CCSTMTRS>", TTag::StatementEnd},
    {u"</INVSTMTRS>", TTag::StatementEnd},
    {u"</LEDGERBAL>", TTag::StatementDetail},
    {u"</STATUS>", TTag::StatusEnd},
    {u"</STMTRS>", TTag::StatementEnd},
    {u"</STMTTRN>", TTag::TrnClose},
    {u"<ACCTID>", TTag::StatementDetail},
    {u"<ACCTTYPE>", TTag::AcctType},
    {u"<AVAILBAL>", TTag::StatementDetail},
    {u"<BALAMT>", TTag::StatementDetail},
    {u"<BANKID>", TTag::StatementDetail},
    {u"<CCSTMTRS>", TTag::CardStart},
    {u"<CHECKNUM>", TTag::CheckNum},
    {u"<CODE>", TTag::StatusCode},
    {u"<COMMISSION>", TTag::TrnDetail},
    {u"<CURDEF>", TTag::StatementDetail},
    {u"<DTASOF>", TTag::StatementDetail},
    {u"<DTEND>", TTag::StatementDetail},
    {u"<DTPOSTED>", TTag::Date},
    {u"<DTSETTLE>", TTag::Date},
    {u"<DTSTART>", TTag::StatementDetail},
    {u"<DTTRADE>", TTag::Date},
    {u"<FEES>", TTag::TrnDetail},
    {u"<FID>", TTag::StatementDetail},
    {u"<FITID>", TTag::FitId},
    {u"<INTU.BID>", TTag::StatementDetail},
    {u"<INVSTMTRS>", TTag::InvestStart},
    {u"<LEDGERBAL>", TTag::StatementDetail},
    {u"<MARKUP>", TTag::TrnDetail},
    {u"<MEMO>", TTag::Memo},
    {u"<MESSAGE>", TTag::StatusMessage},
    {u"<NAME>", TTag::Name},
    {u"<ORG>", TTag::StatementDetail},
    {u"<SEVERITY>", TTag::StatusSeverity},
    {u"<STATUS>", TTag::Status},
    {u"<STMTRS>", TTag::BankStart},
    {u"<STMTTRN>", TTag::TrnOpen},
    {u"<TOTAL>", TTag::Amount},
    {u"<TRNAMT>", TTag::Amount},
    {u"<TRNTYPE>", TTag::TrnDetail},
    {u"<UNIQUEID>", TTag::TrnDetail},
    {u"<UNIQUEIDTYPE>", TTag::TrnDetail},
    {u"<UNITPRICE>", TTag::TrnDetail},
    {u"<UNITS>", TTag::TrnDetail},
};

static_assert(std::is_sorted(std::begin(kTags), std::end(kTags),
                             [](const TTagName &a, const TTagName &b) { return a.Name < b.Name; }));

TTag classifyTag(QStringView upper)
{
    const std::u16string_view key(upper.utf16(), size_t(upper.size()));
    const auto it = std::lower_bound(std::begin(kTags), std::end(kTags), key,
                                     [](const TTagName &t, std::u16string_view k) { return t.Name < k; });
    return it != std::end(kTags) && it->Name == key ? it->Kind : TTag::Other;
}

// Upper-cases a tag into buffer, reusing its storage (tags are nearly always ASCII).
void upperTag(QStringView tag, QString &buffer)
{
    buffer.resize(tag.size());
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data());
    for (qsizetype i = 0; i < tag.size(); ++i) {
        const char16_t c = tag[i].unicode();
        if (c >= 0x80) {
            buffer = tag.toString().toUpper();
            return;
        }
        out[i] = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    }
}

// The tag upper-cased: the tag itself when it has no lower-case or non-ASCII
// letter (nearly always), else its upper-cased copy in buffer.
QStringView upperTagView(QStringView tag, QString &buffer)
{
    for (const QChar ch : tag) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 || (c >= u'a' && c <= u'z')) {
            upperTag(tag, buffer);
            return buffer;
        }
    }
    return tag;
}

// Which of the eight unused transaction details a TrnDetail tag is.
size_t detailIndex(QStringView upper)
{
    static constexpr std::u16string_view names[8] = {u"<TRNTYPE>", u"<UNIQUEID>", u"<UNIQUEIDTYPE>",
                                                     u"<UNITS>", u"<UNITPRICE>", u"<MARKUP>",
                                                     u"<COMMISSION>", u"<FEES>"};
    const std::u16string_view key(upper.utf16(), size_t(upper.size()));
    for (size_t i = 0; i < 8; ++i)
        if (names[i] == key)
            return i;
    return 0;
}

// The action named exactly by the text between the brackets, or nullptr. Whole
// names only: a fragment such as <A> or <STOCK> would otherwise open a
// transaction, and a file of them would turn every few bytes into a record.
const QString *investmentAction(QStringView name)
{
    for (const QString &action : kInvestmentActions)
        if (name == action)
            return &action;
    return nullptr;
}

// Opening tags: <STMTTRN> or an investment aggregate (the action name).
bool isTransactionOpener(QStringView tag, TTag kind, QString &action)
{
    if (kind == TTag::TrnOpen) {
        action.clear();
        return true;
    }
    if (kind != TTag::Other || tag.size() < 2 || tag.startsWith(u"</"))
        return false;
    const QString *name = investmentAction(tag.sliced(1, tag.size() - 2));
    if (!name)
        return false;
    action = *name; // shared with the table: no copy per transaction
    return true;
}

bool isTransactionCloser(QStringView tag, TTag kind)
{
    if (kind == TTag::TrnClose)
        return true;
    if (kind != TTag::Other || tag.size() < 3 || !tag.startsWith(u"</"))
        return false;
    return investmentAction(tag.sliced(2, tag.size() - 3)) != nullptr;
}

// Copies a value into text, reusing its storage: the body text a value views
// is dropped piece by piece while the transaction is still open.
void assignText(QString &text, QStringView value)
{
    text.resize(value.size());
    std::copy(value.utf16(), value.utf16() + value.size(), reinterpret_cast<char16_t *>(text.data()));
}

// A value with its XML entities decoded; most names have no "&" at all.
void assignDecoded(QString &text, QStringView value)
{
    assignText(text, value);
    if (value.contains(u'&'))
        text = DecodeXmlEntities(text);
}

// The text of a value that holds CDATA sections: what is inside a section as
// written, the entities of what is outside decoded; trimmed.
QStringView withCDataText(QStringView value, QString &buffer)
{
    buffer.resize(0);
    qsizetype at = 0;
    while (at < value.size()) {
        const qsizetype open = value.indexOf(kCDataOpen, at);
        const QStringView outside = value.sliced(at, (open < 0 ? value.size() : open) - at);
        buffer += outside.contains(u'&') ? DecodeXmlEntities(outside.toString()) : outside.toString();
        if (open < 0)
            break;
        const qsizetype from = open + kCDataOpen.size();
        const qsizetype close = value.indexOf(kCDataClose, from);
        buffer += value.sliced(from, (close < 0 ? value.size() : close) - from);
        at = close < 0 ? value.size() : close + kCDataClose.size();
    }
    return QStringView(buffer).trimmed();
}

TParsedAmount amountOf(QStringView text)
{
    TParsedAmount a = 0;
    if (!TryParsePlainAmount(text, a))
        a = ParseAmount(text.toString());
    return a;
}

// Fields of the transaction being read; like in the file, the last value of
// each tag counts.
struct TPending
{
    bool HasDate = false, HasAmount = false; // a non-empty value was read
    QDate Date;
    TParsedAmount Amount = 0;
    QString Reference, Payee, Memo, CheckNum, Action;
    // Kind, security, units, prices, fees: not imported, but content when not empty.
    std::array<bool, 8> Details{};
    void clear()
    {
        HasDate = HasAmount = false;
        Date = QDate();
        Amount = 0;
        for (QString *text : {&Reference, &Payee, &Memo, &CheckNum})
            text->resize(0); // keeps the storage for the next transaction
        Action.clear();
        Details.fill(false);
    }
};

} // namespace

class TOFXStatementReader::TImpl
{
public:
    TImpl(const QString &fileName, TParsedAccountRegistry &accounts, const TLoadCallback &onLoad)
        : m_fileName(fileName), m_registry(accounts), m_onLoad(onLoad) {}

    void AddLines(const QList<QStringView> &lines);
    // Reads the tokens of the body text so far; complete after the last lines.
    void Read(bool complete);
    void Deliver(const TImportItemCallback &onItem);
    void DiscardCurrentIfEmpty();
    int Created() const { return m_created; }
    bool BodyFound() const { return m_bodyFound; }
    bool Cancelled() const { return m_cancelled; }
    const QString &BankError() const { return m_bankError; }
    const TLoadCallback &OnLoad() const { return m_onLoad; }
    bool Finished = false;

private:
    void process(QStringView tag, QStringView value);
    void startStatement(TTag kind);
    void endStatement();
    void finishTransaction();
    void statementDetail(QStringView tag, QStringView value);
    void status(TTag kind, QStringView value);

    struct TStatus
    {
        QString Code, Severity, Message;
    };

    QString m_fileName;
    TParsedAccountRegistry &m_registry;
    const TLoadCallback m_onLoad; // a copy: callers may pass a temporary
    QList<TParsedAccount *> m_accounts;
    TParsedAccount *m_current = nullptr;
    bool m_inStatement = false;
    bool m_inTransaction = false;
    bool m_repeat = false;
    TPending m_pending;
    int m_created = 0;
    QString m_tag; // upper-cased tag, storage reused
    QString m_cdata; // a value with CDATA sections, as read
    bool m_valueDecoded = false; // the value's entities are decoded already (it held CDATA)
    bool m_bodyFound = false;
    bool m_cancelled = false;
    bool m_inStatus = false;
    // Who the statement's account is, and its closing balance, as read so far.
    QString m_bankId, m_accountId;
    bool m_inLedgerBalance = false, m_hasBalance = false;
    TParsedAmount m_balance = 0;
    QDate m_balanceDay;
    TStatus m_status;
    QString m_bankError; // the first failed status: its message and code
    // The body from just after its <OFX> tag, every line trimmed and joined with
    // nothing between: from the first token not read yet on.
    QString m_body;
};

void TOFXStatementReader::TImpl::AddLines(const QList<QStringView> &lines)
{
    qsizetype first = 0;
    qsizetype start = 0;
    for (; !m_bodyFound && first < lines.size(); ++first) {
        start = OFXBodyStartInLine(lines[first]);
        m_bodyFound = start >= 0;
        if (m_bodyFound)
            break;
    }
    if (!m_bodyFound)
        return;
    qsizetype total = m_body.size();
    for (qsizetype i = first; i < lines.size(); ++i)
        total += lines[i].size();
    // Copied straight into one buffer: an append call per line costs more than the copy.
    const qsizetype had = m_body.size();
    m_body.resize(total);
    char16_t *const begin = reinterpret_cast<char16_t *>(m_body.data());
    char16_t *out = begin + had;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QStringView part = (i == first ? lines[i].sliced(start) : lines[i]).trimmed();
        out = std::copy(part.utf16(), part.utf16() + part.size(), out);
    }
    m_body.truncate(out - begin);
}

void TOFXStatementReader::TImpl::Read(bool complete)
{
    if (m_cancelled || !m_bodyFound)
        return;
    TOFXTokenizer tokens(m_body, complete);
    QStringView tag, value;
    for (;;) {
        // One progress call a token, and one more at the very end.
        if (complete && !CallLoad(m_onLoad, lmProgress, m_created)) {
            m_cancelled = true;
            break;
        }
        if (!tokens.NextView(tag, value))
            break;
        if (!complete && !CallLoad(m_onLoad, lmProgress, m_created)) {
            m_cancelled = true;
            break;
        }
        const QStringView upper = upperTagView(tag, m_tag);
        value = value.trimmed();
        // A CDATA section's text counts as written.
        m_valueDecoded = tokens.ValueHasCData();
        if (m_valueDecoded)
            value = withCDataText(value, m_cdata);
        do {
            m_repeat = false;
            process(upper, value);
        } while (m_repeat);
    }
    // What is read is dropped; the start of an unfinished token waits for the next lines.
    if (complete || m_cancelled)
        m_body.clear();
    else
        m_body.remove(0, tokens.Position());
}

void TOFXStatementReader::TImpl::status(TTag kind, QStringView value)
{
    switch (kind) {
    case TTag::Status:
        m_inStatus = true;
        m_status = TStatus();
        break;
    case TTag::StatusCode: m_status.Code = value.toString(); break;
    case TTag::StatusSeverity: m_status.Severity = value.toString(); break;
    case TTag::StatusMessage: m_status.Message = value.toString(); break;
    default: {
        m_inStatus = false;
        // Code 0 is success; a warning or an informational code is no refusal.
        const bool failed = !m_status.Code.isEmpty() && m_status.Code != QLatin1String("0")
                            && m_status.Severity.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0;
        if (failed && m_bankError.isEmpty())
            m_bankError = m_status.Message.isEmpty()
                              ? QStringLiteral("code %1").arg(m_status.Code)
                              : QStringLiteral("%1 (code %2)").arg(m_status.Message, m_status.Code);
        break;
    }
    }
}

void TOFXStatementReader::TImpl::process(QStringView tag, QStringView value)
{
    const TTag kind = classifyTag(tag);
    // The bank's answer to the request: a failed sign-on or statement request says why.
    if (kind == TTag::Status || (m_inStatus && (kind == TTag::StatusCode || kind == TTag::StatusSeverity
                                                || kind == TTag::StatusMessage || kind == TTag::StatusEnd))) {
        status(kind, value);
        return;
    }
    if (m_inStatus) {
        // XML closes each field of the status; anything else ends it.
        if (tag.startsWith(u"</"))
            return;
        status(TTag::StatusEnd, QStringView());
    }
    if (kind == TTag::BankStart || kind == TTag::CardStart || kind == TTag::InvestStart) {
        if (m_inStatement) {
            endStatement();
            m_repeat = true;
        } else {
            startStatement(kind);
        }
        return;
    }
    if (kind == TTag::StatementEnd) {
        // A closing tag without an open statement is stray: nothing to end.
        if (m_inStatement)
            endStatement();
        return;
    }
    if (!m_inStatement) {
        DiscardCurrentIfEmpty();
        return;
    }

    QString action;
    if (kind == TTag::AcctType) {
        if (m_current)
            m_current->SetAccountName(value.toString());
        return;
    }
    if (kind == TTag::StatementDetail) {
        statementDetail(tag, value);
        return;
    }
    if (isTransactionOpener(tag, kind, action)) {
        if (m_inTransaction) {
            // An aggregate without its closing tag: the next one ends it.
            finishTransaction();
            m_inTransaction = false;
            m_repeat = true;
        } else {
            m_inTransaction = true;
            m_pending.clear();
            m_pending.Action = action;
        }
        return;
    }
    if (isTransactionCloser(tag, kind)) {
        if (m_inTransaction) {
            finishTransaction();
            m_inTransaction = false;
        }
        return;
    }
    if (!m_inTransaction)
        return;
    switch (kind) {
    case TTag::Date:
        m_pending.HasDate = !value.isEmpty();
        if (m_pending.HasDate)
            m_pending.Date = ledgerDateOf(value);
        break;
    case TTag::Amount:
        m_pending.HasAmount = !value.isEmpty();
        if (m_pending.HasAmount)
            m_pending.Amount = amountOf(value);
        break;
    case TTag::FitId: assignText(m_pending.Reference, value); break;
    case TTag::Name: m_valueDecoded ? assignText(m_pending.Payee, value) : assignDecoded(m_pending.Payee, value); break;
    case TTag::Memo: m_valueDecoded ? assignText(m_pending.Memo, value) : assignDecoded(m_pending.Memo, value); break;
    case TTag::CheckNum: assignText(m_pending.CheckNum, value); break;
    case TTag::TrnDetail: m_pending.Details[detailIndex(tag)] = !value.isEmpty(); break;
    default: break;
    }
}

void TOFXStatementReader::TImpl::startStatement(TTag kind)
{
    m_current = m_registry.Create(m_fileName);
    m_accounts.append(m_current);
    switch (kind) {
    case TTag::CardStart:
        m_current->SetAccountType(2);
        m_current->SetAccountRawType(QStringLiteral("Credit Card"));
        break;
    case TTag::InvestStart:
        m_current->SetAccountType(4);
        m_current->SetAccountRawType(QStringLiteral("Investment"));
        break;
    default:
        m_current->SetAccountType(1);
        m_current->SetAccountRawType(QStringLiteral("Bank"));
        break;
    }
    m_inStatement = true;
}

void TOFXStatementReader::TImpl::statementDetail(QStringView tag, QStringView value)
{
    if (tag == u"<BANKID>")
        m_bankId = value.trimmed().toString();
    else if (tag == u"<ACCTID>")
        m_accountId = value.trimmed().toString();
    else if (tag == u"<LEDGERBAL>")
        m_inLedgerBalance = true;
    else if (tag == u"</LEDGERBAL>" || tag == u"<AVAILBAL>")
        m_inLedgerBalance = false;
    else if (m_inLedgerBalance && tag == u"<BALAMT>" && !value.trimmed().isEmpty()) {
        m_hasBalance = true;
        m_balance = amountOf(value.trimmed());
    } else if (m_inLedgerBalance && tag == u"<DTASOF>")
        m_balanceDay = ledgerDateOf(value);
}

void TOFXStatementReader::TImpl::endStatement()
{
    if (m_inTransaction)
        finishTransaction();
    m_inTransaction = false;
    m_inStatement = false;
    if (m_current) {
        if (!m_accountId.isEmpty())
            m_current->SetIdentity(QStringLiteral("ofx:%1/%2/%3").arg(m_bankId, m_accountId, m_current->AccountName()));
        if (m_hasBalance)
            m_current->SetClosingBalance(m_balance, m_balanceDay);
    }
    m_bankId.clear();
    m_accountId.clear();
    m_inLedgerBalance = m_hasBalance = false;
    m_balanceDay = QDate();
    // An empty statement leaves no account behind, also when the next one follows at once.
    DiscardCurrentIfEmpty();
}

void TOFXStatementReader::TImpl::DiscardCurrentIfEmpty()
{
    if (m_current && !m_current->HasTransactions()) {
        m_accounts.removeOne(m_current);
        m_registry.Destroy(m_current);
        m_current = nullptr;
    }
    if (!m_inStatement)
        m_current = nullptr;
}

void TOFXStatementReader::TImpl::finishTransaction()
{
    const TPending &p = m_pending;
    // An investment aggregate without money (shares moved, a split of shares) is
    // no entry; one with money moves it inside the investment account.
    if (!p.Action.isEmpty() && (!p.HasAmount || p.Amount == 0)) {
        m_pending.clear();
        return;
    }
    auto t = std::make_unique<TParsedTransaction>();
    if (!p.Action.isEmpty())
        t->SetNote(TParsedNote::NoCashMoved);
    if (p.HasDate)
        t->SetDate(p.Date);
    if (p.HasAmount) {
        const TParsedAmount a = p.Amount;
        if (a > 0)
            t->SetAmountIn(a);
        else // money out is never negative, also for the lowest value
            t->SetAmountOut(a == std::numeric_limits<TParsedAmount>::min()
                                ? std::numeric_limits<TParsedAmount>::max()
                                : -a);
    }
    TParsedTexts texts;
    texts.Memo = p.Memo;
    texts.Payee = p.Payee;
    texts.CheckNum = p.CheckNum;
    texts.Reference = p.Reference;
    texts.InvestmentAction = p.Action;
    t->SetTexts(texts);
    if (std::find(p.Details.begin(), p.Details.end(), true) != p.Details.end())
        t->MarkTouched();
    if (t->Touched() && m_current) {
        ++m_created;
        m_current->AddTransaction(std::move(t));
    }
    m_pending.clear();
}

void TOFXStatementReader::TImpl::Deliver(const TImportItemCallback &onItem)
{
    for (TParsedAccount *account : std::as_const(m_accounts)) {
        const int count = account->TransactionCount();
        for (int i = 0; i < count; ++i) {
            if (onItem)
                onItem(account->TransactionAt(i));
            if (!CallLoad(m_onLoad, lmProgress, i))
                return;
        }
    }
}

TOFXStatementReader::TOFXStatementReader(const QString &fileName, TParsedAccountRegistry &accounts,
                                         const TLoadCallback &onLoad)
    : d(std::make_unique<TImpl>(FileNameWithoutFolder(fileName), accounts, onLoad))
{
    CallLoad(onLoad, lmStart, 0);
}

TOFXStatementReader::~TOFXStatementReader()
{
    // The end call is owed also when reading fails.
    if (!d->Finished)
        CallLoad(d->OnLoad(), lmEnd, 0);
}

bool TOFXStatementReader::AddLines(const QList<QStringView> &lines)
{
    if (d->Cancelled())
        return false;
    d->AddLines(lines);
    d->Read(false);
    return !d->Cancelled();
}

int TOFXStatementReader::Finish(const TImportItemCallback &onItem)
{
    d->Read(true);
    d->Deliver(onItem);
    d->DiscardCurrentIfEmpty();
    d->Finished = true;
    CallLoad(d->OnLoad(), lmEnd, 0);
    return d->Created();
}

bool TOFXStatementReader::BodyFound() const
{
    return d->BodyFound();
}

QString TOFXStatementReader::BankError() const
{
    return d->BankError();
}

int TOFXParser::ParseStrings(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                             const TImportItemCallback &onItem, const TLoadCallback &onLoad)
{
    QList<QStringView> views;
    views.reserve(lines.size());
    for (const QString &line : lines)
        views.append(line);
    return ParseLines(views, fileName, accounts, onItem, onLoad);
}

int TOFXParser::ParseLines(const QList<QStringView> &lines, const QString &fileName,
                           TParsedAccountRegistry &accounts, const TImportItemCallback &onItem,
                           const TLoadCallback &onLoad)
{
    TOFXStatementReader reader(fileName, accounts, onLoad);
    reader.AddLines(lines);
    return reader.Finish(onItem);
}
