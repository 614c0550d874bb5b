#include "import/qif_parser.h"
#include "base/clock.h"

#include "import/date_helper.h"
#include "import/date_order.h"
#include "import/parsed_transaction.h"
#include "import/parser_helper.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"

#include <limits>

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

// Fields the import does not keep but that still make a record content.
bool isDetailCode(QStringView tag)
{
    if (tag.size() == 1) {
        switch (tag[0].unicode()) {
        case u'A': case u'C': case u'F': case u'Y': case u'I': case u'Q': case u'O': return true;
        default: return false;
        }
    }
    if (tag.size() != 2 || tag[0] != u'K')
        return false;
    switch (tag[1].unicode()) {
    case u'C': case u'D': case u'P': case u'I': case u'E': return true;
    default: return false;
    }
}

// A QIF line viewed as its code and the text after it. Code is the tag's
// character for one-character tags (0 for none and for "K" tags), so that
// the reader switches on it without comparing strings.
struct TLineView {
    QStringView Tag, FullValue;
    char16_t Code = 0;
};

QStringView trimBlanks(QStringView s)
{
    const char16_t *from = s.utf16();
    const char16_t *to = from + s.size();
    while (from < to && *from <= 0x20)
        ++from;
    while (to > from && to[-1] <= 0x20)
        --to;
    return QStringView(from, to - from);
}

TLineView splitLine(QStringView line)
{
    TLineView tv;
    QStringView s = trimBlanks(line);
    if (s.isEmpty())
        return tv;
    const char16_t *from = s.utf16();
    const char16_t *to = from + s.size();
    if (*from == u'"' && s.size() >= 2) {
        ++from;
        if (to[-1] == u'"')
            --to;
    }
    if (from == to)
        return tv;
    const qsizetype tagSize = *from == u'K' && to - from >= 2 ? 2 : 1;
    tv.Tag = QStringView(from, tagSize);
    tv.Code = tagSize == 1 ? *from : u'\0';
    tv.FullValue = QStringView(from + tagSize, to - from - tagSize);
    return tv;
}

// Headers and memo lines: the trimmed text before the first ":" and the trimmed
// text after it; without a ":" the value is the whole text.
void splitAtColon(QStringView value, QStringView &subTag, QStringView &rest)
{
    subTag = QStringView();
    rest = value;
    const qsizetype colon = value.indexOf(u':');
    if (colon >= 0) {
        subTag = trimBlanks(value.first(colon));
        rest = trimBlanks(value.sliced(colon + 1));
    }
}

// The file's lines batch by batch, and back to the first line when the date
// order changes. Next hands each line of the next batch to line until it
// returns false; false when no batch is left.
class TListSource
{
public:
    explicit TListSource(const QList<QStringView> &lines) : m_lines(lines) {}
    template <typename F>
    bool Next(F &&line)
    {
        if (m_given)
            return false;
        m_given = true;
        for (const QStringView l : m_lines) {
            if (!line(l))
                break;
        }
        return true;
    }
    bool Rewind()
    {
        m_given = false;
        return true;
    }

private:
    const QList<QStringView> &m_lines;
    bool m_given = false;
};

class TFileSource
{
public:
    explicit TFileSource(TStatementLineReader &text) : m_text(text) {}
    template <typename F>
    bool Next(F &&line)
    {
        QStringView text;
        if (!m_text.NextText(text))
            return false;
        ForEachStatementLine(text, line);
        return true;
    }
    bool Rewind() { return m_text.Rewind(); }

private:
    TStatementLineReader &m_text;
};

// One call's reading state.
class Reader
{
public:
    Reader(const QString &fileName, TParsedAccountRegistry &accounts, TDateOrderChooser &dates,
           const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
           const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
           const TLoadCallback &progress)
        : FFileName(FileNameWithoutFolder(fileName)), FAccounts(accounts), FDates(dates), FReset(reset),
          FMemorized(memorized), FCategory(category), FReceiver(receiver), FProgress(progress)
    {
    }

    template <typename Source>
    int Run(Source &source)
    {
        CallLoad(FProgress, lmStart, 0);
        bool stop = false;
        bool restart = false;
        const auto line = [&](QStringView text) {
            if (!CallLoad(FProgress, lmProgress, FDelivered)) {
                stop = true;
                return false;
            }
            restart = HandleLine(text);
            return !restart;
        };
        while (!stop && source.Next(line)) {
            if (restart) {
                // The date format changed: read again from the top.
                restart = false;
                stop = !source.Rewind();
            } else if (!stop) {
                HoldTexts();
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
        if (tv.Code == u'!') {
            QStringView subTag, rest;
            splitAtColon(tv.FullValue, subTag, rest);
            const QString sub = subTag.toString().toUpper();
            const QString value = rest.toString().toUpper();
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
                    // A section of another kind without its own !Account block: its records
                    // are another account's, and those read so far keep their kind.
                    if (FAccount && FAccount->HasTransactions()
                        && FAccount->AccountRawType().compare(rest.toString(), Qt::CaseInsensitive) != 0)
                        CloseAccount();
                    if (!FAccount)
                        FAccount = FAccounts.Create(FFileName);
                    FAccount->SetAccountRawType(rest.toString());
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
            if (tv.Code == u'N' && FAccount) {
                FAccount->SetAccountName(tv.FullValue.toString());
                FAccount->SetIdentity(QStringLiteral("qif:") + tv.FullValue.toString().trimmed());
            }
            else if (tv.Code == u'^')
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
        const QStringView value = tv.FullValue;
        switch (tv.Code) {
        case u'^':
            if (FCategory && !FCategoryEntry.Name.isEmpty())
                FCategory(FCategoryEntry);
            FCategoryEntry = TParsedCategory();
            break;
        case u'N': FCategoryEntry.Name = value.toString(); break;
        case u'D': FCategoryEntry.Description = value.toString(); break;
        case u'I': FCategoryEntry.Income = true; break;
        case u'E': FCategoryEntry.Expense = true; break;
        case u'B': FCategoryEntry.Budget = value.toString(); break;
        case u'T': FCategoryEntry.Tax = true; break;
        case u'R': FCategoryEntry.TaxSchedule = value.toString(); break;
        default: break;
        }
    }

    // The record's texts view the lines until it is delivered, where they are
    // packed once; a batch's text is reused by the next, so the texts of a
    // record still open at its end are copied (HoldTexts).
    enum TText { tPayee, tMemo, tCheckNum, tCategory, tAction, tSecurity, tTexts };
    void keepText(TText which, QStringView value)
    {
        FText[which] = value;
        FTransaction->MarkTouched();
    }

    void HoldTexts()
    {
        if (!FTransaction)
            return;
        for (int i = 0; i < tTexts; ++i) {
            QStringView &text = FText[i];
            if (text.isEmpty())
                text = QStringView();
            else if (text.data() != FHeld[i].constData())
                text = hold(FHeld[i], text);
        }
    }

    // Copies text into buffer, which keeps its room from record to record.
    static QStringView hold(QString &buffer, QStringView text)
    {
        buffer.resize(0);
        buffer.append(text);
        return buffer;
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
        const char16_t code = tv.Code;
        if (code == u'^') {
            Deliver();
            return false;
        }
        if (!FTransaction) {
            FTransaction = FAccount->NewTransaction();
            FPartCount = 0;
            FHasTotal = FHasTransfer = false;
            FTotal = FTransfer = 0;
            for (QStringView &text : FText)
                text = QStringView();
        }
        TParsedTransaction *t = FTransaction;
        const QStringView value = tv.FullValue;
        switch (code) {
        case u'D':
            return DateLine(value);
        case u'T': {
            const TParsedAmount amount = amountOf(value);
            FHasTotal = !trimBlanks(value).isEmpty();
            FTotal = amount;
            SetAmount(t, amount);
            break;
        }
        case u'M':
            keepText(tMemo, value);
            break;
        case u'P':
            keepText(tPayee, value);
            break;
        case u'N': {
            int number = 0;
            if (t->GetAccountType() == pakInvestment)
                keepText(tAction, value);
            else if (TryTextToInt(value, number))
                keepText(tCheckNum, value);
            break;
        }
        case u'L':
            keepText(tCategory, value);
            break;
        case u'Y':
            keepText(tSecurity, value);
            break;
        case u'S': {
            t->SetSplitParent(true);
            TParsedTransaction *part = t->Account()->NewTransaction();
            part->SetSplitPart(true);
            t->AddSplit(part);
            if (FPartCount == FParts.size())
                FParts.emplace_back();
            TPart &p = FParts[FPartCount++];
            p.Part = part;
            hold(p.Category, value);
            p.Memo.resize(0);
            break;
        }
        case u'E':
            if (FPartCount > 0)
                hold(FParts[FPartCount - 1].Memo, value);
            break;
        case u'$':
            if (FPartCount > 0) {
                FParts[FPartCount - 1].Part->SetSplitAmount(amountOf(value));
            } else {
                // In an investment record: the money moved to or from the other account.
                FHasTransfer = !trimBlanks(value).isEmpty();
                FTransfer = amountOf(value);
                t->MarkTouched();
            }
            break;
        default:
            if (isDetailCode(tv.Tag))
                t->MarkTouched();
            break;
        }
        return false;
    }

    bool DateLine(QStringView value)
    {
        // A date among the split lines belongs to no part: the record keeps its own.
        if (FPartCount > 0 && (FTransaction->Date().isValid() || FTransaction->DateUnreadable()))
            return false;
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
        FPartCount = 0;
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

    // A split record becomes its parts, each on the record's date with its payee;
    // what the parts leave of the record's total is a row of its own. An
    // investment record is delivered as the household sees it.
    void Deliver()
    {
        TParsedTransaction *t = FTransaction;
        if (!t || !t->Touched()) {
            DropTransaction();
            return;
        }
        const bool investment = FPartCount == 0 && !FText[tAction].isEmpty() && t->GetAccountType() == pakInvestment;
        // An investment record names its security and action where a bank record has payee and memo.
        const QStringView payee = investment && FText[tPayee].isEmpty() ? FText[tSecurity] : FText[tPayee];
        const QStringView memo = investment && FText[tMemo].isEmpty() ? FText[tAction] : FText[tMemo];
        t->SetTexts(payee, memo, FText[tCheckNum], QStringView(), FText[tCategory], FText[tAction]);
        FTransaction = nullptr;
        if (FPartCount > 0) {
            DeliverSplit(t);
        } else if (investment) {
            DeliverInvestment(t);
        } else {
            ++FDelivered;
            Hand(t);
        }
        FPartCount = 0;
    }

    void DeliverSplit(TParsedTransaction *t)
    {
        const auto sameDay = [t](TParsedTransaction *row) {
            if (t->DateUnreadable())
                row->SetUnreadableDate(t->Date());
            else if (t->Date().isValid())
                row->SetDate(t->Date());
        };
        TParsedAmount rest = t->Amount();
        std::vector<TParsedTransaction *> rows;
        for (qsizetype i = 0; i < FPartCount; ++i) {
            const TPart &p = FParts[i];
            TParsedTransaction *part = p.Part;
            const TParsedAmount amount = part->SplitAmount();
            // A part that moves no money is no row.
            if (amount == 0) {
                t->Account()->DeleteTransaction(part);
                continue;
            }
            part->SetTexts(FText[tPayee], p.Memo, QStringView(), QStringView(), p.Category);
            SetAmount(part, amount);
            sameDay(part);
            rest = Saturated(rest, amount);
            rows.push_back(part);
        }
        if (FHasTotal && rest != 0) {
            TParsedTransaction *remainder = t->Account()->NewTransaction();
            remainder->SetTexts(FText[tPayee], FText[tMemo], FText[tCheckNum], QStringView(), QStringView());
            SetAmount(remainder, rest);
            sameDay(remainder);
            remainder->SetNote(TParsedNote::SplitRemainder);
            rows.push_back(remainder);
        }
        for (TParsedTransaction *row : rows) {
            ++FDelivered;
            Hand(row);
        }
    }

    // a - b, held within the amount's range (no statement comes near it).
    static TParsedAmount Saturated(TParsedAmount a, TParsedAmount b)
    {
        TParsedAmount d = 0;
        if (__builtin_sub_overflow(a, b, &d))
            return b < 0 ? std::numeric_limits<TParsedAmount>::max() : std::numeric_limits<TParsedAmount>::min() + 1;
        return d == std::numeric_limits<TParsedAmount>::min() ? d + 1 : d;
    }

    // Money in for a positive amount, else money out; never negative.
    static void SetAmount(TParsedTransaction *t, TParsedAmount amount)
    {
        if (amount > 0) {
            t->SetAmountIn(amount);
            t->SetAmountOut(0);
        } else {
            t->SetAmountOut(amount == std::numeric_limits<TParsedAmount>::min() ? std::numeric_limits<TParsedAmount>::max()
                                                                                : -amount);
            t->SetAmountIn(0);
        }
    }

    // Money leaves or reaches the household only where the record moves it to or
    // from another account (the actions ending in X, and the cash transfers); the
    // rest happens inside the investment account. A record without an amount is none.
    void DeliverInvestment(TParsedTransaction *t)
    {
        const TParsedAmount amount = FHasTransfer && FTransfer != 0 ? FTransfer : FTotal;
        if ((!FHasTransfer && !FHasTotal) || amount == 0) {
            t->Account()->DeleteTransaction(t);
            return;
        }
        const TParsedAmount size = amount == std::numeric_limits<TParsedAmount>::min() ? std::numeric_limits<TParsedAmount>::max()
                                   : amount < 0                                       ? -amount
                                                                                      : amount;
        switch (InvestmentCash(FText[tAction])) {
        case TCash::In:
            SetAmount(t, size);
            break;
        case TCash::Out:
            SetAmount(t, -size);
            break;
        case TCash::None:
            t->SetNote(TParsedNote::NoCashMoved);
            break;
        }
        ++FDelivered;
        Hand(t);
    }

    enum class TCash { None, In, Out };
    static TCash InvestmentCash(QStringView action)
    {
        static const char *const in[] = {"SellX", "DivX", "IntIncX", "CGLongX", "CGMidX", "CGShortX",
                                         "MiscIncX", "RtrnCapX", "XOut", "WithdrwX"};
        static const char *const out[] = {"BuyX", "XIn", "MiscExpX", "MargIntX", "ContribX"};
        const QStringView a = trimBlanks(action);
        for (const char *name : in)
            if (a.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return TCash::In;
        for (const char *name : out)
            if (a.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return TCash::Out;
        return TCash::None;
    }

    void CloseAccount()
    {
        if (FAccount && !FAccount->HasTransactions())
            FAccounts.Destroy(FAccount);
        FAccount = nullptr;
    }

    void Finish()
    {
        // A last record without its "^" is delivered as if it had one.
        Deliver();
        CloseAccount();
        CallLoad(FProgress, lmEnd, FDelivered);
    }

    // A split part's texts until its record is delivered.
    struct TPart {
        TParsedTransaction *Part = nullptr;
        QString Category, Memo;
    };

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
    QStringView FText[tTexts];
    QString FHeld[tTexts];
    std::vector<TPart> FParts; // the open record's parts: the first FPartCount, the rest kept for their room
    qsizetype FPartCount = 0;
    // The record's total (T or U line) and the money moved by an investment record ($ line).
    bool FHasTotal = false, FHasTransfer = false;
    TParsedAmount FTotal = 0, FTransfer = 0;
    TParsedCategory FCategoryEntry;
    int FDelivered = 0;
};

} // namespace

TQIFParser::TagValue TQIFParser::ParseQIFLine(const QString &line)
{
    const TLineView v = splitLine(line);
    QStringView subTag;
    QStringView value = v.FullValue;
    if (v.Code == u'M' || v.Code == u'!')
        splitAtColon(v.FullValue, subTag, value);
    TagValue tv;
    tv.Tag = v.Tag.toString();
    tv.SubTag = subTag.toString();
    tv.Value = value.toString();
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
    Reader reader(fileName, accounts, dates, reset, memorized, category, receiver, progress);
    return reader.Run(source);
}

int TQIFParser::ReadStatement(TStatementLineReader &text, const QString &fileName, TParsedAccountRegistry &accounts,
                              TDateOrderChooser &dates, const TImportResetCallback &reset,
                              const TImportMemorizedItemCallback &memorized, const TImportCategoryItemCallback &category,
                              const TImportItemCallback &receiver, const TLoadCallback &progress)
{
    TFileSource source(text);
    Reader reader(fileName, accounts, dates, reset, memorized, category, receiver, progress);
    return reader.Run(source);
}
