/*
 * Maps type codes to display texts and category list kinds, normalises a transaction's type and
 * amount columns, copies fields between transactions and recurring transactions, and hands out
 * chart colours. The two FixTransactionType overloads work as a pair: the one taking a look-up
 * function decides whether a category look-up is needed and passes the result on, and the one
 * taking an optional holds every rule. The two fill functions share copyLedgerFields, then set
 * only the fields one side has.
 */
#include "ledger/business_model.h"

#include <QRandomGenerator>

TDmText transactionTypeText(int typeId)
{
    switch (typeId) {
    case ttExpense:
        return DmTextExpense;
    case ttIncome:
        return DmTextIncome;
    default:
        // Refund (3), transfer (4) and unknown codes get the empty text, whose Key is 0.
        return {};
    }
}

TCategoryListKind categoryListForSelector(int aType)
{
    switch (aType) {
    // Selector 0 is not a transaction type; it asks for every category.
    case 0:
        return TCategoryListKind::All;
    case ttExpense:
    // A refund goes back to an expense category, so it picks the expense list.
    case ttRefund:
        return TCategoryListKind::Expense;
    case ttIncome:
        return TCategoryListKind::Income;
    default:
        return TCategoryListKind::None;
    }
}

TDmText cTypeIdText(int ctypeid)
{
    switch (ctypeid) {
    case 1:
        return DmTextExpense;
    case 2:
        return DmTextIncome;
    default:
        return {};
    }
}

TDmText cTypeIdTextInReport(int ctypeid)
{
    switch (ctypeid) {
    // Report codes put income first: 10 is income and 20 expense, the reverse of cTypeIdText's 1
    // and 2.
    case 10:
        return DmTextIncome;
    case 20:
        return DmTextExpense;
    default:
        return {};
    }
}

// Only surrounding whitespace is removed; the length is never cut.
QString StoredReference(const QString &reference) { return reference.trimmed(); }

void TBaseTransaction::setAmountForType(int transactionType, Money amount)
{
    // Both columns are cleared first so a value from an earlier type is not left behind, e.g.
    // outflow 50 set as income 50 ends as inflow 50, outflow 0.
    FAmountIn = Money();
    FAmountOut = Money();
    if (isInflowType(transactionType))
        FAmountIn = amount;
    else
        FAmountOut = amount;
}

void FixTransactionType(TBaseTransaction &record, std::optional<int> categoryType)
{
    const int type = record.FTransactionType;
    // Transfers have no category, so these three types are kept as stored.
    if (type == ttExpense || type == ttIncome || type == ttTransfer)
        return;
    if (type == ttRefund) {
        // A refund gives money back to an expense category; money in without one is income.
        if (!categoryType || isIncomeCategoryType(*categoryType))
            record.FTransactionType = ttIncome;
        return;
    }

    // The sign is taken from the amounts before any netting below.
    const bool positive = record.NetAmount() > Money();
    if (categoryType) {
        // The cache counts every stored category type but income as expense.
        const bool income = isIncomeCategoryType(*categoryType);
        // Example: inflow 30, outflow 0, expense category gives a refund; the same category with
        // net -30 gives an expense.
        record.FTransactionType = income ? ttIncome : (positive ? ttRefund : ttExpense);
    } else {
        record.FTransactionType = positive ? ttIncome : ttExpense;
    }

    // Example: inflow 100, outflow 40, no category: net 60 is positive, so the type is income and
    // the amounts become inflow 60, outflow 0.
    if (record.FAmountIn.isZero() || record.FAmountOut.isZero())
        return;
    if (isInflowType(record.FTransactionType)) {
        record.FAmountIn = record.FAmountIn - record.FAmountOut;
        record.FAmountOut = Money();
    } else {
        record.FAmountOut = record.FAmountOut - record.FAmountIn;
        record.FAmountIn = Money();
    }
}

void FixTransactionType(TBaseTransaction &record,
                        const std::function<std::optional<int>(qint32 catid)> &categoryTypeOf)
{
    const int type = record.FTransactionType;
    if (type == ttExpense || type == ttIncome || type == ttTransfer)
        return;
    std::optional<int> categoryType;
    // Ids 0 ("Unknown") and -1 ("Add new...") and an empty function skip the look-up, so the
    // record is treated as having no category.
    if (record.FCategory > 0 && categoryTypeOf)
        categoryType = categoryTypeOf(record.FCategory);
    FixTransactionType(record, categoryType);
}

// The fields a transaction and a recurring transaction share, without the id.
static void copyLedgerFields(const TBaseTransaction &from, TBaseTransaction &to)
{
    // The id, account, imported category and parsed entry are not copied here; callers set what
    // they need.
    to.FDate = from.FDate;
    to.FTransactionType = from.FTransactionType;
    to.FAmountIn = from.FAmountIn;
    to.FAmountOut = from.FAmountOut;
    to.FCategory = from.FCategory;
    to.FNotes = from.FNotes;
}

void FillTransactionFromSchedule(const TSchedule &schedule, TTransaction &transaction)
{
    copyLedgerFields(schedule, transaction);
    // FAutoId links the new transaction to the recurring transaction that made it; FId is left as
    // it was.
    transaction.FAutoId = schedule.FId;
    transaction.FAccountId = schedule.FAccountId;
}

void FillScheduleFromTransaction(const TTransaction &transaction, TSchedule &schedule)
{
    copyLedgerFields(transaction, schedule);
    // These are reset whatever the schedule held before.
    schedule.FEndDate = QDate();
    schedule.FHold = false;
    schedule.FScheduleType = stRandom;
    schedule.FAccountId = transaction.FAccountId;
}

// Fewer initialisers than ChartPaletteSize would leave the remaining entries zero; more would not
// compile.
const TColor ChartPalette[ChartPaletteSize] = {
    // 0-9
    0x00FF00, 0x800080, 0x00FFFF, 0x4763FF, 0x1E69D2, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x800000, 0x008000,
    // 10-19
    0x808000, 0xFFFFFF, 0x008080, 0x000080, 0xF0FFFF, 0xDCF5F5, 0xEBCE87, 0xD7EBFA, 0xEEF5FF, 0x0000FF,
    // 20-29
    0xE0FFFF, 0xD5EFFF, 0xADDEFF, 0xB5E4FF, 0x87B8DE, 0xFFFFF0, 0xFAFFF5, 0xF0FFF0, 0xE6F0FA, 0xCDFAFF,
    // 30-39
    0xCDEBFF, 0xC4E4FF, 0xB9DAFF, 0x8CB4D2, 0x008CFF, 0x00008B, 0x5C5CCD, 0x7280FA, 0x507FFF, 0x3C14DC,
    // 40-49
    0x2A2AA5, 0x60A4F4, 0x7AA0FF, 0x8080F0, 0x00A5FF, 0x0045FF, 0x2222B2, 0x13458B, 0x2D52A0, 0x3F85CD,
    // 50-59
    0x7A96E9, 0x8F8FBC, 0xAAE8EE, 0xD2FAFA, 0x228B22, 0x2FFFAD, 0x00FF7F, 0x90EE90, 0xD4FF7F, 0x578B2E,
    // 60-69
    0x20A5DA, 0x8CE6F0, 0x238E6B, 0x32CD9A, 0x00FC7C, 0x98FB98, 0xAACD66, 0x71B33C, 0x0B86B8, 0x6BB7BD,
    // 70-79
    0x2F6B55, 0x7FFF00, 0x9AFA00, 0x8FBC8F, 0xAAB220, 0xFFFFE0, 0xE6D8AD, 0xFACE87, 0xED9564, 0x82004B,
    // 80-89
    0xCCD148, 0xD0E040, 0xE6E0B0, 0xE16941, 0xCD0000, 0x701919, 0xD1CE00, 0xA09E5F, 0xFFBF00, 0xFF901E,
    // 90-99
    0xD30094, 0xCC3299, 0x8B008B, 0x8515C7, 0x9370DB, 0xE22B8A, 0xD355BA, 0xDB7093, 0x9314FF, 0xC1B6FF,
    // 100-109
    0xEE82EE, 0xD670DA, 0xDDA0DD, 0xD8BFD8, 0xB469FF, 0xCBC0FF, 0xDEC4B0, 0xEE687B, 0x998877, 0xD3D3D3,
    // 110-117
    0xB48246, 0xCD5A6A, 0x908070, 0xF5F5F5, 0x696969, 0xE1E4FF, 0x8B3D48, 0x4F4F2F,
};

TColor chartPaletteColor(int index)
{
    // Outside the table a fresh random value is drawn on each call, so the colour for such an
    // index is not stable between calls.
    if (index >= 0 && index < ChartPaletteSize)
        return ChartPalette[index];
    return QRandomGenerator::global()->bounded(0x7FFFFFFFu);
}
