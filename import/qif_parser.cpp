#include "import/qif_parser.h"
#include "base/clock.h"

#include "import/date_helper.h"
#include "import/date_order.h"
#include "import/parsed_transaction.h"
#include "import/parser_helper.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"

namespace {

// Section modes.
enum Mode {
    mSkip = 0,
    mAccount = 1,
    mTransactions = 2,
    mCategories = 3,
    mMemorized = 4,
    mClass = 5,
    mTag = 6,
    mPrices = 7,
    mBudget = 8,
    mInvItem = 9,
    mTemplate = 10,
    mAutoSwitch = 11,
    mSecurity = 12,
};

int typeMode(QStringView upperValue)
{
    static const struct {
        const char *word;
        int mode;
    } table[] = {{"CAT", mCategories}, {"MEMORIZED", mMemorized}, {"CLASS", mClass},  {"TAG", mTag},
                 {"PRICES", mPrices},  {"BUDGET", mBudget},       {"INVITEM", mInvItem}, {"TEMPLATE", mTemplate},
                 {"SECURITY", mSecurity}};
    for (const auto &e : table) {
        if (upperValue == QLatin1String(e.word))
            return e.mode;
    }
    return -1;
}

int accountKind(QStringView upperValue)
{
    static const struct {
        const char *word;
        int kind;
    } table[] = {{"BANK", pakBank},   {"CCARD", pakCreditCard}, {"CASH", pakCash},
                 {"INVST", pakInvestment}, {"OTH A", pakOtherAsset}, {"OTH L", pakOtherLiability}};
    for (const auto &e : table) {
        if (upperValue == QLatin1String(e.word))
            return e.kind;
    }
    return -1;
}

bool isDetailCode(QStringView tag)
{
    if (tag.size() == 1)
        return QStringView(u"ACFYIQO").contains(tag[0]);
    return tag.size() == 2 && tag[0] == u'K' && QStringView(u"CDPIE").contains(tag[1]);
}

// A QIF line split as TQIFParser::ParseQIFLine does, viewing the line.
struct TLineView {
    QStringView Tag, SubTag, Value, FullValue;
};

QStringView trimBlanks(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from].unicode() <= 0x20)
        ++from;
    while (to > from && s[to - 1].unicode() <= 0x20)
        --to;
    return s.sliced(from, to - from);
}

TLineView splitLine(QStringView line)
{
    TLineView tv;
    QStringView s = trimBlanks(line);
    if (s.isEmpty())
        return tv;
    if (s.startsWith(u'"') && s.size() >= 2) {
        s = s.sliced(1);
        if (s.endsWith(u'"'))
            s.chop(1);
    }
    if (s.isEmpty())
        return tv;
    const qsizetype tagSize = s.at(0) == u'K' ? std::min<qsizetype>(2, s.size()) : 1;
    tv.Tag = s.first(tagSize);
    tv.FullValue = s.sliced(tagSize);
    tv.Value = tv.FullValue;
    if (tv.Tag == u"M" || tv.Tag == u"!") {
        const qsizetype colon = tv.Value.indexOf(u':');
        if (colon >= 0) {
            tv.SubTag = trimBlanks(tv.Value.first(colon));
            tv.Value = trimBlanks(tv.Value.sliced(colon + 1));
        }
    }
    return tv;
}

bool isCode(QStringView tag, char16_t code)
{
    return tag.size() == 1 && tag[0] == code;
}

// Where the reader's lines come from: batches, and back to the first line when
// the date order changes.
class TLineSource
{
public:
    virtual ~TLineSource() = default;
    virtual bool Next(QList<QStringView> &lines) = 0;
    virtual bool Rewind() = 0;
};

class TListSource : public TLineSource
{
public:
    explicit TListSource(const QList<QStringView> &lines) : m_lines(lines) {}
    bool Next(QList<QStringView> &lines) override
    {
        if (m_given)
            return false;
        m_given = true;
        lines = m_lines;
        return true;
    }
    bool Rewind() override
    {
        m_given = false;
        return true;
    }

private:
    const QList<QStringView> &m_lines;
    bool m_given = false;
};

class TFileSource : public TLineSource
{
public:
    explicit TFileSource(TStatementLineReader &text) : m_text(text) {}
    bool Next(QList<QStringView> &lines) override { return m_text.NextLines(lines); }
    bool Rewind() override { return m_text.Rewind(); }

private:
    TStatementLineReader &m_text;
};

// One call's reading state.
class Reader
{
public:
    Reader(TLineSource &lines, const QString &fileName, TParsedAccountRegistry &accounts,
           TDateOrderChooser &dates, const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
           const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
           const TLoadCallback &progress)
        : FLines(lines), FFileName(FileNameWithoutFolder(fileName)), FAccounts(accounts), FDates(dates),
          FReset(reset),
          FMemorized(memorized), FCategory(category), FReceiver(receiver), FProgress(progress)
    {
    }

    int Run()
    {
        CallLoad(FProgress, lmStart, 0);
        QList<QStringView> lines;
        bool stop = false;
        while (!stop && FLines.Next(lines)) {
            for (const QStringView line : std::as_const(lines)) {
                if (!CallLoad(FProgress, lmProgress, FDelivered)) {
                    stop = true;
                    break;
                }
                if (HandleLine(line)) {
                    // The date format changed: read again from the top.
                    stop = !FLines.Rewind();
                    break;
                }
            }
        }
        Finish();
        return FDelivered;
    }

private:
    // Returns true when reading must restart at the first line.
    bool HandleLine(QStringView line)
    {
        const TLineView tv = splitLine(line);
        if (isCode(tv.Tag, u'!')) {
            const QString sub = tv.SubTag.toString().toUpper();
            const QString value = tv.Value.toString().toUpper();
            if (sub == QLatin1String("OPTION") && value == QLatin1String("AUTOSWITCH")) {
                FMode = mAutoSwitch;
                return false;
            }
            if (sub == QLatin1String("CLEAR") && value == QLatin1String("AUTOSWITCH")) {
                FMode = mSkip;
                return false;
            }
            if (sub.isEmpty() && value == QLatin1String("ACCOUNT")) {
                CloseAccount();
                FAccount = FAccounts.Create(FFileName);
                FMode = mAccount;
                return false;
            }
            if (sub == QLatin1String("TYPE")) {
                const int mode = typeMode(value);
                if (mode >= 0) {
                    FMode = mode;
                } else {
                    if (!FAccount)
                        FAccount = FAccounts.Create(FFileName);
                    FAccount->SetAccountRawType(tv.Value.toString());
                    const int kind = accountKind(value);
                    if (kind >= 0)
                        FAccount->SetAccountType(kind);
                    FMode = mTransactions;
                }
                return false;
            }
            // Any other header goes on like a field line.
        }

        switch (FMode) {
        case mAccount:
            if (isCode(tv.Tag, u'N') && FAccount)
                FAccount->SetAccountName(tv.Value.toString());
            else if (isCode(tv.Tag, u'^'))
                FMode = mSkip;
            return false;
        case mCategories:
            CategoryLine(tv);
            return false;
        case mTransactions:
        case mMemorized:
            return TransactionLine(tv);
        default:
            // Security lists and the skipped sections give the import nothing.
            return false;
        }
    }

    void CategoryLine(const TLineView &tv)
    {
        if (isCode(tv.Tag, u'^')) {
            if (FCategory && !FCategoryEntry.Name.isEmpty())
                FCategory(FCategoryEntry);
            FCategoryEntry = TParsedCategory();
            return;
        }
        if (tv.Tag.size() != 1)
            return;
        switch (tv.Tag[0].unicode()) {
        case u'N': FCategoryEntry.Name = tv.Value.toString(); break;
        case u'D': FCategoryEntry.Description = tv.Value.toString(); break;
        case u'I': FCategoryEntry.Income = true; break;
        case u'E': FCategoryEntry.Expense = true; break;
        case u'B': FCategoryEntry.Budget = tv.Value.toString(); break;
        case u'T': FCategoryEntry.Tax = true; break;
        case u'R': FCategoryEntry.TaxSchedule = tv.Value.toString(); break;
        default: break;
        }
    }

    // The record's texts wait here until it is delivered: packed once, not once per line.
    enum TText { tPayee, tMemo, tCheckNum, tCategory, tAction, tTexts };
    void keepText(TText which, QStringView value)
    {
        FTexts[which].resize(0);
        FTexts[which].append(value);
        FTransaction->MarkTouched();
    }

    static TParsedAmount amountOf(QStringView text)
    {
        TParsedAmount amount = 0;
        if (!TryParsePlainAmount(text, amount))
            amount = ParseAmount(text.toString());
        return amount;
    }

    bool TransactionLine(const TLineView &tv)
    {
        if (!FAccount)
            FAccount = FAccounts.Create(FMode == mMemorized ? QStringLiteral("Memorized(Internal)") : FFileName);
        if (isCode(tv.Tag, u'^')) {
            Deliver(true);
            return false;
        }
        if (!FTransaction) {
            FTransaction = FAccount->NewTransaction();
            FSplitPart = nullptr;
            for (QString &text : FTexts)
                text.resize(0);
        }
        TParsedTransaction *t = FTransaction;
        const QStringView tag = tv.Tag;
        const char16_t code = tag.size() == 1 ? tag[0].unicode() : u'\0';
        if (code == u'D')
            return DateLine(tv.Value);
        if (code == u'T') {
            const TParsedAmount amount = amountOf(tv.Value);
            if (amount > 0) {
                t->SetAmountIn(amount);
                t->SetAmountOut(0);
            } else {
                t->SetAmountOut(-amount);
                t->SetAmountIn(0);
            }
        } else if (code == u'M') {
            keepText(tMemo, tv.FullValue);
        } else if (code == u'P') {
            keepText(tPayee, tv.Value);
        } else if (code == u'N') {
            int number = 0;
            const QString value = tv.Value.toString();
            if (t->GetAccountType() == pakInvestment)
                keepText(tAction, value);
            else if (TryTextToInt(value, number))
                keepText(tCheckNum, value);
        } else if (code == u'L') {
            keepText(tCategory, tv.Value);
        } else if (code == u'S') {
            t->SetSplitParent(true);
            TParsedTransaction *part = t->Account()->NewTransaction();
            if (t->Date().isValid())
                part->SetDate(t->Date());
            part->SetPayee(FTexts[tPayee]);
            part->SetSplitPart(true);
            part->SetRawCategory(tv.Value.toString());
            t->AddSplit(part);
            FSplitPart = part;
        } else if (code == u'E') {
            if (FSplitPart)
                FSplitPart->SetMemo(tv.Value.toString());
        } else if (code == u'$') {
            if (FSplitPart)
                FSplitPart->SetSplitAmount(amountOf(tv.Value));
            else
                t->MarkTouched();
        } else if (isDetailCode(tag)) {
            t->MarkTouched();
        }
        return false;
    }

    bool DateLine(QStringView value)
    {
        const TDateOrderChooser::TRead r = FDates.Read(value);
        if (r.Restart) {
            if (FReset)
                FReset();
            DropTransaction();
            // Forget the account; it stays only if it holds delivered entries.
            if (FAccount && !FAccount->HasTransactions())
                FAccounts.Destroy(FAccount);
            FAccount = nullptr;
            FDelivered = 0;
            return true;
        }
        if (!r.Ok) {
            FTransaction->SetUnreadableDate(TClock::today());
            return false;
        }
        FTransaction->SetDate(r.Date);
        return false;
    }

    // Destroys the record being built with the split parts made for it.
    void DropTransaction()
    {
        if (FTransaction) {
            TParsedAccount *account = FTransaction->Account();
            const QList<TParsedTransaction *> parts = FTransaction->Split();
            // The parent first (that unlinks its parts), then the parts from the
            // end, where each is found at once.
            account->DeleteTransaction(FTransaction);
            for (auto it = parts.crbegin(); it != parts.crend(); ++it)
                account->DeleteTransaction(*it);
        }
        FTransaction = nullptr;
        FSplitPart = nullptr;
    }

    void Hand(TParsedTransaction *t)
    {
        if (FMode == mMemorized) {
            if (FMemorized)
                FMemorized(t);
        } else if (FReceiver) {
            FReceiver(t);
        }
    }

    // At "^" the split parts follow their parent; at the end of the file they do not.
    void Deliver(bool withSplits)
    {
        TParsedTransaction *t = FTransaction;
        if (t && t->Touched()) {
            t->SetTexts(FTexts[tPayee], FTexts[tMemo], FTexts[tCheckNum], QStringView(), FTexts[tCategory],
                        FTexts[tAction]);
            ++FDelivered;
            Hand(t);
            if (withSplits && t->SplitParent()) {
                for (TParsedTransaction *part : t->Split()) {
                    part->SetPayee(t->Payee());
                    ++FDelivered;
                    Hand(part);
                }
            }
            FTransaction = nullptr;
            FSplitPart = nullptr;
        } else {
            DropTransaction();
        }
    }

    void CloseAccount()
    {
        if (FAccount && !FAccount->HasTransactions())
            FAccounts.Destroy(FAccount);
        FAccount = nullptr;
    }

    void Finish()
    {
        Deliver(false);
        CloseAccount();
        CallLoad(FProgress, lmEnd, FDelivered);
    }

    TLineSource &FLines;
    const QString FFileName;
    TParsedAccountRegistry &FAccounts;
    TDateOrderChooser &FDates;
    const TImportResetCallback &FReset;
    const TImportMemorizedItemCallback &FMemorized;
    const TImportCategoryItemCallback &FCategory;
    const TImportItemCallback &FReceiver;
    const TLoadCallback &FProgress;

    int FMode = mTransactions;
    TParsedAccount *FAccount = nullptr;
    TParsedTransaction *FTransaction = nullptr;
    TParsedTransaction *FSplitPart = nullptr;
    QString FTexts[tTexts];
    TParsedCategory FCategoryEntry;
    int FDelivered = 0;
};

} // namespace

TQIFParser::TagValue TQIFParser::ParseQIFLine(const QString &line)
{
    const TLineView v = splitLine(line);
    TagValue tv;
    tv.Tag = v.Tag.toString();
    tv.SubTag = v.SubTag.toString();
    tv.Value = v.Value.toString();
    tv.FullValue = v.FullValue.toString();
    return tv;
}

int TQIFParser::ParseStrings(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                             const QString &dateFormat,
                             const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
                             const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
                             const TLoadCallback &progress)
{
    QList<QStringView> views;
    views.reserve(lines.size());
    for (const QString &line : lines)
        views.append(line);
    TDateOrderChooser dates(TDateOrderRequest::FirstTried(dateFormat));
    return ParseLines(views, fileName, accounts, dates, reset, memorized, category, receiver, progress);
}

int TQIFParser::ParseLines(const QList<QStringView> &lines, const QString &fileName,
                           TParsedAccountRegistry &accounts, TDateOrderChooser &dates,
                           const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
                           const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
                           const TLoadCallback &progress)
{
    TListSource source(lines);
    Reader reader(source, fileName, accounts, dates, reset, memorized, category, receiver, progress);
    return reader.Run();
}

int TQIFParser::ReadStatement(TStatementLineReader &text, const QString &fileName, TParsedAccountRegistry &accounts,
                              TDateOrderChooser &dates, const TImportResetCallback &reset,
                              const TImportMemorizedItemCallback &memorized, const TImportCategoryItemCallback &category,
                              const TImportItemCallback &receiver, const TLoadCallback &progress)
{
    TFileSource source(text);
    Reader reader(source, fileName, accounts, dates, reset, memorized, category, receiver, progress);
    return reader.Run();
}
