/*
 * Reads the lines of a QIF file into parsed accounts and transactions and hands each finished
 * record to the caller's callbacks. ParseStrings builds a Reader for one call; Run feeds it line
 * by line, and HandleLine either switches the section mode on "!" headers or passes the line to
 * the handler of the current mode. A transaction record gathers fields until "^", when Deliver
 * hands it and its split parts on. When a date reveals another date format, the read restarts from
 * the first line, at most twice, after calling the reset callback. Finish delivers a record left
 * open at the end, closes the account and reports the end with the delivered count.
 */
#include "import/QIFParser.h"

#include "import/DateHelper.h"
#include "import/ParsedTransaction.h"
#include "import/ParserHelper.h"
#include "import/parse_utils.h"

namespace {

// Section modes.
enum Mode {
    // Modes other than mAccount, mCategories, mTransactions and mMemorized fall to HandleLine's
    // default case, so their lines are read past.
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

// Maps the upper-cased word after "!Type:" to a section mode; -1 means the word names an account
// type instead.
int typeMode(const QString &upperValue)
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

// Maps upper-cased account type words to account kinds; -1 leaves the kind unset, while the raw
// type text is still stored.
int accountKind(const QString &upperValue)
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

// Tags whose value is not kept; they still mark the record touched, so a record made only of such
// lines is delivered. The K codes arrive as two letters because ParseQIFLine takes two characters
// for tags starting with K.
bool isDetailCode(const QString &tag)
{
    static const QStringList codes{QStringLiteral("A"),  QStringLiteral("C"),  QStringLiteral("F"),
                                   QStringLiteral("Y"),  QStringLiteral("I"),  QStringLiteral("Q"),
                                   QStringLiteral("O"),  QStringLiteral("KC"), QStringLiteral("KD"),
                                   QStringLiteral("KP"), QStringLiteral("KI"), QStringLiteral("KE")};
    return codes.contains(tag);
}

// One call's reading state.
class Reader
{
public:
    // Lines and callbacks are held by reference and must outlive the Reader; ParseStrings keeps
    // them alive for the whole run. Every account made is named by the file name without its
    // folder.
    Reader(const QStringList &lines, const QString &fileName, const QString &dateFormat,
           const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
           const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
           const TLoadCallback &progress)
        : FLines(lines), FFileName(FileNameWithoutFolder(fileName)), FDateFormat(dateFormat), FReset(reset),
          FMemorized(memorized), FCategory(category), FReceiver(receiver), FProgress(progress)
    {
    }

    int Run()
    {
        CallLoad(FProgress, lmStart, 0);
        qsizetype i = 0;
        while (i < FLines.size()) {
            // Progress is reported before each line with the count delivered so far; when CallLoad
            // returns false, reading stops and Finish still delivers the record in hand.
            if (!CallLoad(FProgress, lmProgress, FDelivered))
                break;
            if (HandleLine(FLines.at(i))) {
                i = 0; // the date format changed: read again from the top
                continue;
            }
            ++i;
        }
        Finish();
        return FDelivered;
    }

private:
    // Returns true when reading must restart at the first line.
    bool HandleLine(const QString &line)
    {
        // "!Type:Bank" gives tag "!", SubTag "Type" and Value "Bank"; SubTag and Value are
        // compared upper-cased, so header case does not matter.
        const TQIFParser::TagValue tv = TQIFParser::ParseQIFLine(line);
        if (tv.Tag == QLatin1String("!")) {
            const QString sub = tv.SubTag.toUpper();
            const QString value = tv.Value.toUpper();
            // Between these two headers the mode is mAutoSwitch, which the switch below ignores,
            // so the account list they enclose gives no records.
            if (sub == QLatin1String("OPTION") && value == QLatin1String("AUTOSWITCH")) {
                FMode = mAutoSwitch;
                return false;
            }
            if (sub == QLatin1String("CLEAR") && value == QLatin1String("AUTOSWITCH")) {
                FMode = mSkip;
                return false;
            }
            if (sub.isEmpty() && value == QLatin1String("ACCOUNT")) {
                // A new "!Account" ends the previous account, which is destroyed if it got no
                // records, and starts one whose name the next N line sets.
                CloseAccount();
                FAccount = TParsedAccount::Create(FFileName);
                FMode = mAccount;
                return false;
            }
            if (sub == QLatin1String("TYPE")) {
                const int mode = typeMode(value);
                if (mode >= 0) {
                    FMode = mode;
                } else {
                    // An account made by a preceding "!Account" block is kept and given this type,
                    // so the block's name and the section's records share one account.
                    if (!FAccount)
                        FAccount = TParsedAccount::Create(FFileName);
                    // The raw type keeps the file's own letter case; only the lookup uses the
                    // upper-cased word.
                    FAccount->SetAccountRawType(tv.Value);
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
            // "^" ends the account block; in mSkip the lines are then ignored until the next
            // header.
            if (tv.Tag == QLatin1String("N") && FAccount)
                FAccount->SetAccountName(tv.Value);
            else if (tv.Tag == QLatin1String("^"))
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

    void CategoryLine(const TQIFParser::TagValue &tv)
    {
        // A category is reported at its closing "^" and only when it has a name; the entry is
        // reset either way, so fields never carry over to the next category.
        if (tv.Tag == QLatin1String("^")) {
            if (FCategory && !FCategoryEntry.Name.isEmpty())
                FCategory(FCategoryEntry);
            FCategoryEntry = TParsedCategory();
            return;
        }
        if (tv.Tag == QLatin1String("N"))
            FCategoryEntry.Name = tv.Value;
        else if (tv.Tag == QLatin1String("D"))
            FCategoryEntry.Description = tv.Value;
        else if (tv.Tag == QLatin1String("I"))
            FCategoryEntry.Income = true;
        else if (tv.Tag == QLatin1String("E"))
            FCategoryEntry.Expense = true;
        else if (tv.Tag == QLatin1String("B"))
            FCategoryEntry.Budget = tv.Value;
        else if (tv.Tag == QLatin1String("T"))
            FCategoryEntry.Tax = true;
        else if (tv.Tag == QLatin1String("R"))
            FCategoryEntry.TaxSchedule = tv.Value;
    }

    bool TransactionLine(const TQIFParser::TagValue &tv)
    {
        // The account is made on the first record line when no header made one; memorized records
        // go to an account with a name of their own.
        if (!FAccount)
            FAccount = TParsedAccount::Create(FMode == mMemorized ? QStringLiteral("Memorized(Internal)") : FFileName);
        if (tv.Tag == QLatin1String("^")) {
            Deliver(true);
            return false;
        }
        // A new record starts on the first line after "^" whatever its tag, a blank line included;
        // a record that got no field is dropped at delivery.
        if (!FTransaction) {
            FTransaction = FAccount->NewTransaction();
            FSplitPart = nullptr;
        }
        TParsedTransaction *t = FTransaction;
        const QString &tag = tv.Tag;
        if (tag == QLatin1String("D"))
            return DateLine(tv.Value);
        if (tag == QLatin1String("T")) {
            const TParsedAmount amount = ParseAmount(tv.Value);
            // "12.50" gives AmountIn 12.50 and AmountOut 0; "-12.50" gives AmountOut 12.50 and
            // AmountIn 0; zero takes the else branch and leaves both at 0.
            if (amount > 0) {
                t->SetAmountIn(amount);
                t->SetAmountOut(0);
            } else {
                t->SetAmountOut(-amount);
                t->SetAmountIn(0);
            }
        } else if (tag == QLatin1String("M")) {
            // FullValue is used because ParseQIFLine splits an M line at its first colon; a memo
            // such as "Ref: 42" stays whole.
            t->SetMemo(tv.FullValue);
        } else if (tag == QLatin1String("P")) {
            t->SetPayee(tv.Value);
        } else if (tag == QLatin1String("N")) {
            int number = 0;
            // In an investment account N is the action; elsewhere it is kept as check number only
            // when it reads as an integer, so a value such as "ATM" is dropped.
            if (t->GetAccountType() == pakInvestment)
                t->SetInvestmentAction(tv.Value);
            else if (TryTextToInt(tv.Value, number))
                t->SetCheckNum(tv.Value);
        } else if (tag == QLatin1String("L")) {
            t->SetRawCategory(tv.Value);
        } else if (tag == QLatin1String("S")) {
            // Each S line opens a new part in the same account, with the S value as its category;
            // the E and $ lines that follow fill that part.
            t->SetSplitParent(true);
            TParsedTransaction *part = t->Account()->NewTransaction();
            // Date and payee are copied now because the part is handed on as a record of its own;
            // Deliver copies the payee again in case P comes after the S lines.
            if (t->Date().isValid())
                part->SetDate(t->Date());
            part->SetPayee(t->Payee());
            part->SetSplitPart(true);
            part->SetRawCategory(tv.Value);
            t->AddSplit(part);
            FSplitPart = part;
        } else if (tag == QLatin1String("E")) {
            // Before any S line, an E line is ignored and a $ line only marks the record touched.
            if (FSplitPart)
                FSplitPart->SetMemo(tv.Value);
        } else if (tag == QLatin1String("$")) {
            if (FSplitPart)
                FSplitPart->SetSplitAmount(ParseAmount(tv.Value));
            else
                t->MarkTouched();
        } else if (isDetailCode(tag)) {
            t->MarkTouched();
        }
        return false;
    }

    bool DateLine(const QString &value)
    {
        QDate date;
        QString format = FDateFormat;
        // ConvertDate may settle on another format than the one passed in and returns it through
        // format; an unreadable date gets today's date.
        if (!TDateHelper::ConvertDate(value, date, format)) {
            FTransaction->SetDate(QDate::currentDate());
            return false;
        }
        // A difference in letter case alone is not a change of format.
        if (format.compare(FDateFormat, Qt::CaseInsensitive) != 0) {
            FDateFormat = format;
            ++FFormatChanges;
            // Only the first two changes restart: reset is called, the record in hand is dropped,
            // an empty account is destroyed and the count starts again at zero because every line
            // is read again. From the third change on, the new format is kept without a restart,
            // so a file whose dates keep switching still ends.
            if (FFormatChanges <= 2) {
                if (FReset)
                    FReset();
                DropTransaction();
                // Forget the account; it stays only if it holds delivered entries.
                if (FAccount && !FAccount->HasTransactions())
                    TParsedAccount::Destroy(FAccount);
                FAccount = nullptr;
                FDelivered = 0;
                return true;
            }
        }
        FTransaction->SetDate(date);
        return false;
    }

    // Destroys the record being built with the split parts made for it.
    void DropTransaction()
    {
        if (FTransaction) {
            TParsedAccount *account = FTransaction->Account();
            // The part list is copied first, because deleting the parent clears its FSplit.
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
        // Memorized records go to their own callback; a missing callback hands the record to no
        // one, though Deliver has already counted it.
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
        // Only a touched record is handed on. It stays owned by its account afterwards; the reader
        // only stops pointing at it.
        if (t && t->Touched()) {
            ++FDelivered;
            Hand(t);
            if (withSplits && t->SplitParent()) {
                for (TParsedTransaction *part : t->Split()) {
                    // The parent's final payee is copied because P may follow the S lines.
                    part->SetPayee(t->Payee());
                    ++FDelivered;
                    Hand(part);
                }
            }
            FTransaction = nullptr;
            FSplitPart = nullptr;
        } else {
            // An untouched record is destroyed together with its parts.
            DropTransaction();
        }
    }

    void CloseAccount()
    {
        if (FAccount && !FAccount->HasTransactions())
            TParsedAccount::Destroy(FAccount);
        FAccount = nullptr;
    }

    void Finish()
    {
        // A last record without a closing "^" is still delivered, but its split parts are not
        // handed on or counted.
        Deliver(false);
        CloseAccount();
        CallLoad(FProgress, lmEnd, FDelivered);
    }

    const QStringList &FLines;
    const QString FFileName;
    QString FDateFormat;
    const TImportResetCallback &FReset;
    const TImportMemorizedItemCallback &FMemorized;
    const TImportCategoryItemCallback &FCategory;
    const TImportItemCallback &FReceiver;
    const TLoadCallback &FProgress;

    // Lines before any header are read as transactions.
    int FMode = mTransactions;
    TParsedAccount *FAccount = nullptr;
    TParsedTransaction *FTransaction = nullptr;
    TParsedTransaction *FSplitPart = nullptr;
    TParsedCategory FCategoryEntry;
    int FDelivered = 0;
    // Counts the format changes DateLine finds; only the first two restart the read.
    int FFormatChanges = 0;
};

} // namespace

TQIFParser::TagValue TQIFParser::ParseQIFLine(const QString &line)
{
    // A blank line gives an empty TagValue. Otherwise the tag is the first character, or the first
    // two for lines starting with K, and the rest is FullValue.
    TagValue tv;
    QString s = TrimBlanks(line);
    if (s.isEmpty())
        return tv;
    // One surrounding pair of quotes is removed; a leading quote without a closing one is still
    // removed, and a lone quote character stays as the tag.
    if (s.startsWith(QLatin1Char('"')) && s.size() >= 2) {
        s.remove(0, 1);
        if (s.endsWith(QLatin1Char('"')))
            s.chop(1);
    }
    if (s.isEmpty())
        return tv;
    if (s.at(0) == QLatin1Char('K')) {
        tv.Tag = s.left(2);
        tv.FullValue = s.mid(2);
    } else {
        tv.Tag = s.left(1);
        tv.FullValue = s.mid(1);
    }
    tv.Value = tv.FullValue;
    // Only M and "!" lines are split at their first colon into a trimmed SubTag and Value;
    // FullValue keeps the whole text.
    if (tv.Tag == QLatin1String("M") || tv.Tag == QLatin1String("!")) {
        const qsizetype colon = tv.Value.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            tv.SubTag = TrimBlanks(tv.Value.left(colon));
            tv.Value = TrimBlanks(tv.Value.mid(colon + 1));
        }
    }
    return tv;
}

// Returns the number of records handed on, split parts delivered at "^" included.
int TQIFParser::ParseStrings(const QStringList &lines, const QString &fileName, const QString &dateFormat,
                             const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
                             const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
                             const TLoadCallback &progress)
{
    Reader reader(lines, fileName, dateFormat, reset, memorized, category, receiver, progress);
    return reader.Run();
}
