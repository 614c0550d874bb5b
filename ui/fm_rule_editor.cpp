/*
 * An editor for the rules that assign a category by text. Reload reads the rules through ListRules
 * into a QStandardItemModel. The text item of each row carries the rule's id and category in
 * custom roles, and any conflict explanation is stored on every item of its row. Moving to another
 * row copies that rule into the text and category fields. Add, Save and Delete go through
 * TLedgerEdits and then reload and reselect. apply reports an error dialog and passes every result
 * to the Changed callback. Try runs TryRules on sample text, shows the rule it finds and selects
 * it in the list.
 */
#include "fm_rule_editor.h"

#include "i18n/message_text.h"
#include "import/data_module.h"
#include "import/rule_list.h"
#include "ledger/ledger_edits.h"
#include "widgets/category_combo.h"
#include "widgets/named.h"
#include "widgets/theme_colors.h"
#include "ui/widgets/accessible_caption.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

static TMessageText msgTryFound(u"TfmRuleEditor", 34014);
static TMessageText msgTryNone(u"TfmRuleEditor", 34015);
static TMessageText msgConflictWins(u"TfmRuleEditor", 34017);
static TMessageText msgConflictLoses(u"TfmRuleEditor", 34018);
static TMessageText msgConflicts(u"TfmRuleEditor", 34021);

namespace {
// IdRole and CategoryRole are read only from the colText item. ExplanationRole is set on every
// item of a conflicting row.
constexpr int IdRole = Qt::UserRole;
constexpr int CategoryRole = Qt::UserRole + 1;
constexpr int ExplanationRole = Qt::UserRole + 2;
} // namespace

TfmRuleEditor::TfmRuleEditor(Tdm &dm, TLedgerEdits &edits, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmRuleEditor")), m_dm(dm), m_edits(edits)
{
    setObjectName(QStringLiteral("fmRuleEditor"));
    setSizeGripEnabled(true);
    resize(720, 460);

    laIntro = named(new QLabel(this), "laIntro");
    laIntro->setWordWrap(true);
    laIntro->setTextFormat(Qt::PlainText);
    Rules = new QStandardItemModel(0, colCount, this);
    lvRules = named(new QTableView(this), "lvRules");
    lvRules->setModel(Rules);
    lvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRules->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRules->setTabKeyNavigation(false); // Tab leaves the list for the fields below
    lvRules->setWordWrap(false);
    lvRules->verticalHeader()->hide();
    lvRules->horizontalHeader()->setStretchLastSection(true);
    lvRules->horizontalHeader()->setHighlightSections(false);
    // Initial widths in column order; the last column also stretches to fill the view.
    const int widths[] = {220, 140, 70, 90, 90};
    for (int c = 0; c < colCount; ++c)
        lvRules->setColumnWidth(c, widths[c]);
    laConflicts = named(new QLabel(this), "laConflicts");
    laConflicts->setTextFormat(Qt::PlainText);
    laConflicts->setWordWrap(true);

    laText = named(new QLabel(this), "laText");
    edText = named(new QLineEdit(this), "edText");
    edText->setMaxLength(200);
    laText->setBuddy(edText);
    laCategory = named(new QLabel(this), "laCategory");
    cbCategory = named(new TCategoryCombo(dm, 0, this), "cbCategory");
    laCategory->setBuddy(cbCategory);
    btAdd = named(new QPushButton(this), "btAdd");
    btSave = named(new QPushButton(this), "btSave");
    btDelete = named(new QPushButton(this), "btDelete");
    laConflict = named(new QLabel(this), "laConflict");
    laConflict->setTextFormat(Qt::PlainText);
    laConflict->setWordWrap(true);

    laTry = named(new QLabel(this), "laTry");
    edTry = named(new QLineEdit(this), "edTry");
    laTry->setBuddy(edTry);
    btTry = named(new QPushButton(this), "btTry");
    laTryResult = named(new QLabel(this), "laTryResult");
    laTryResult->setTextFormat(Qt::PlainText);
    laTryResult->setWordWrap(true);
    laTryResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    laTryResult->setFocusPolicy(Qt::StrongFocus); // a screen reader reaches the answer with Tab

    ButtonBox = named(new QDialogButtonBox(QDialogButtonBox::Close, this), "ButtonBox");
    ButtonBox->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btClose"));

    // A conflict is marked in a red that reads on the list's base, light or dark.
    QPalette warn = laConflict->palette();
    // ReadableOn adjusts red against the label's window colour. The same palette goes to the
    // per-rule label and to the summary label.
    warn.setColor(QPalette::WindowText, ReadableOn(Qt::red, warn.color(QPalette::Window)));
    laConflict->setPalette(warn);
    laConflicts->setPalette(warn);

    auto *fields = new QGridLayout;
    fields->addWidget(laText, 0, 0);
    fields->addWidget(edText, 0, 1);
    fields->addWidget(laCategory, 1, 0);
    fields->addWidget(cbCategory, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btAdd);
    buttons->addWidget(btSave);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    fields->addLayout(buttons, 2, 1);
    fields->addWidget(laConflict, 3, 1);
    fields->addWidget(laTry, 4, 0);
    auto *tryRow = new QHBoxLayout;
    tryRow->addWidget(edTry, 1);
    tryRow->addWidget(btTry);
    fields->addLayout(tryRow, 4, 1);
    fields->addWidget(laTryResult, 5, 1);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laIntro);
    layout->addWidget(lvRules, 1);
    layout->addWidget(laConflicts);
    layout->addLayout(fields);
    layout->addWidget(ButtonBox);
    // Tab runs list, fields, buttons, try box and then the result label, which takes focus, so the
    // answer can be reached.
    setTabOrder(lvRules, edText);
    setTabOrder(edText, cbCategory);
    setTabOrder(cbCategory, btAdd);
    setTabOrder(btAdd, btSave);
    setTabOrder(btSave, btDelete);
    setTabOrder(btDelete, edTry);
    setTabOrder(edTry, btTry);
    setTabOrder(btTry, laTryResult);

    connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btAdd, &QPushButton::clicked, this, &TfmRuleEditor::AddClick);
    connect(btSave, &QPushButton::clicked, this, &TfmRuleEditor::SaveClick);
    connect(btDelete, &QPushButton::clicked, this, &TfmRuleEditor::DeleteClick);
    connect(btTry, &QPushButton::clicked, this, &TfmRuleEditor::TryClick);
    connect(edTry, &QLineEdit::returnPressed, this, &TfmRuleEditor::TryClick);
    // Moving the current row refills the fields through selectionChanged.
    connect(lvRules->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfmRuleEditor::selectionChanged);

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(34001, this, "windowTitle");
    // The title list is sized to the column count first, so each translated title fills its own
    // slot. The whole header is relabelled each time one title arrives.
    m_titles = QStringList(colCount, QString());
    const std::pair<quint16, int> titles[] = {
        {34002, colText}, {34003, colCategory}, {34004, colMatches}, {34005, colLastUsed}, {34006, colConflict}};
    for (const auto &[key, column] : titles)
        Texts().text(key, [this, column = column](const QString &v) {
            m_titles[column] = v;
            Rules->setHorizontalHeaderLabels(m_titles);
        });
    caption(34007, laText, edText);
    caption(34008, laCategory, cbCategory);
    caption(34009, btAdd, btAdd);
    caption(34010, btSave, btSave);
    caption(34011, btDelete, btDelete);
    caption(34012, laTry, edTry);
    caption(34013, btTry, btTry);
    Texts().text(34016, &m_conflictMark);
    Texts().text(34019, &m_never);
    Texts().text(34020, [this](const QString &v) { lvRules->setAccessibleName(v); });
    Texts().text(34022, [this](const QString &v) {
        QPushButton *close = ButtonBox->button(QDialogButtonBox::Close);
        close->setText(v);
        close->setAccessibleName(QString(v).remove(QLatin1Char('&')));
    });
    caption(34023, laIntro, laIntro);
    Texts().message(msgTryFound).message(msgTryNone).message(msgConflictWins).message(msgConflictLoses).message(msgConflicts);
    StartTranslation();
    // English names are set as a fallback. They are replaced by the conflict column's title when
    // that title has already been delivered by this point.
    laConflict->setAccessibleName(QStringLiteral("Conflict"));
    laConflicts->setAccessibleName(QStringLiteral("Conflicts"));
    laTryResult->setAccessibleName(QStringLiteral("Result"));
    if (!m_titles.value(colConflict).isEmpty()) {
        laConflict->setAccessibleName(m_titles.value(colConflict));
        laConflicts->setAccessibleName(m_titles.value(colConflict));
    }
    // The try result is named after the try label's caption, without the mnemonic and colon.
    laTryResult->setAccessibleName(laTry->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    // The list is filled once the texts are in place, so "never" and the conflict mark are used in
    // the first rows.
    Reload();
}

void TfmRuleEditor::ShowRuleEditor(Tdm &dm, TLedgerEdits &edits, QWidget *parent,
                                   const std::function<void(const TEditResult &)> &changed)
{
    TfmRuleEditor editor(dm, edits, parent);
    // Changed receives every edit result, failed ones included, so the caller can refresh after
    // each attempt.
    editor.Changed = changed;
    editor.exec();
}

void TfmRuleEditor::Reload(qint32 selectId)
{
    const std::vector<TRuleRow> rows = ListRules(m_dm);
    // The model is emptied and rebuilt from the rule list, which drops the previous selection.
    Rules->removeRows(0, Rules->rowCount());
    int conflicts = 0;
    const QLocale locale;
    for (const TRuleRow &r : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < colCount; ++c)
            items << new QStandardItem;
        items[colText]->setText(r.Text);
        items[colText]->setData(r.Id, IdRole);
        items[colText]->setData(r.Category, CategoryRole);
        items[colCategory]->setText(r.CategoryName);
        items[colMatches]->setText(locale.toString(r.Matches));
        items[colMatches]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A rule with no valid last-use date shows the translated "never" text.
        items[colLastUsed]->setText(r.LastUsed.isValid() ? locale.toString(r.LastUsed, QLocale::ShortFormat) : m_never);
        // A non-zero ConflictWith marks a conflict. ConflictWins picks whether the explanation
        // says this rule wins or loses against the other rule's category.
        if (r.ConflictWith != 0) {
            ++conflicts;
            const QString why = (r.ConflictWins ? msgConflictWins : msgConflictLoses).format({r.ConflictCategoryName});
            items[colConflict]->setText(m_conflictMark);
            for (QStandardItem *i : items) {
                i->setData(why, ExplanationRole);
                i->setToolTip(why);
                i->setData(why, Qt::AccessibleDescriptionRole);
            }
            // The mark carries its own colour: readable on the list's base in a light or a dark palette.
            items[colConflict]->setForeground(ReadableOn(Qt::red, lvRules->palette().color(QPalette::Base)));
        }
        Rules->appendRow(items);
    }
    laConflicts->setText(conflicts ? msgConflicts.format({conflicts}) : QString());
    laConflicts->setVisible(conflicts > 0);
    // When the id is 0 or no longer present, the first row is selected, if there is one.
    if (!SelectRule(selectId) && Rules->rowCount() > 0)
        lvRules->selectRow(0);
    // Called directly, so the fields and buttons match the list even when no row-change signal
    // fired.
    selectionChanged();
}

qint32 TfmRuleEditor::SelectedId() const
{
    const QModelIndex current = lvRules->currentIndex();
    // A current index alone is not enough; its row must also be selected, otherwise the result is
    // 0 and Save and Delete return early.
    if (!current.isValid() || !lvRules->selectionModel()->isRowSelected(current.row(), {}))
        return 0;
    return Rules->index(current.row(), colText).data(IdRole).toInt();
}

bool TfmRuleEditor::SelectRule(qint32 id)
{
    // The id > 0 test in the loop condition means an id of 0 never matches anything.
    for (int row = 0; id > 0 && row < Rules->rowCount(); ++row)
        if (Rules->index(row, colText).data(IdRole).toInt() == id) {
            lvRules->setCurrentIndex(Rules->index(row, colText));
            lvRules->selectRow(row);
            return true;
        }
    return false;
}

void TfmRuleEditor::selectionChanged()
{
    const QModelIndex current = lvRules->currentIndex();
    // Save and Delete are enabled whenever there is a current row. The conflict label shows only
    // when that row carries an explanation.
    const bool any = current.isValid();
    btSave->setEnabled(any);
    btDelete->setEnabled(any);
    if (!any) {
        laConflict->clear();
        laConflict->hide();
        return;
    }
    edText->setText(Rules->index(current.row(), colText).data().toString());
    cbCategory->selectCategory(Rules->index(current.row(), colText).data(CategoryRole).toInt());
    const QString why = Rules->index(current.row(), colText).data(ExplanationRole).toString();
    laConflict->setText(why);
    laConflict->setVisible(!why.isEmpty());
}

bool TfmRuleEditor::apply(const TEditResult &result)
{
    if (!result.Ok)
        m_dm.Ui().MessageDlg(result.Message(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
    // The callback runs whether or not the edit succeeded. The return value is true only for a
    // success that changed at least one record.
    if (Changed)
        Changed(result);
    return result.Ok && result.Done > 0;
}

void TfmRuleEditor::AddClick()
{
    // A negative combo id is stored as 0.
    const TEditResult r = m_edits.AddRule(edText->text(), qMax(0, cbCategory->categoryId()));
    if (apply(r))
        Reload(r.Id);
}

void TfmRuleEditor::SaveClick()
{
    const qint32 id = SelectedId();
    if (id <= 0)
        return;
    if (apply(m_edits.UpdateRule(id, edText->text(), qMax(0, cbCategory->categoryId()))))
        Reload(id);
}

void TfmRuleEditor::DeleteClick()
{
    const qint32 id = SelectedId();
    if (id <= 0)
        return;
    // The neighbour takes the place of the deleted rule.
    const int row = lvRules->currentIndex().row();
    // The row below is preferred, and the row above is used when the deleted row is last. For
    // example, deleting row 2 of 3 moves to row 1. Deleting the only row gives -1, so next is 0
    // and Reload selects nothing.
    const int neighbour = row + 1 < Rules->rowCount() ? row + 1 : row - 1;
    const qint32 next = neighbour >= 0 ? Rules->index(neighbour, colText).data(IdRole).toInt() : 0;
    if (apply(m_edits.DeleteRule(id)))
        Reload(next);
}

void TfmRuleEditor::TryClick()
{
    ListRules(m_dm); // the rules as they are in the file now
    const TRuleTry t = TryRules(m_dm, edTry->text());
    // A negative index means no rule matched the sample text.
    if (t.Index < 0) {
        laTryResult->setText(msgTryNone.text());
        return;
    }
    laTryResult->setText(msgTryFound.format({t.Text, t.CategoryName}));
    // Selecting the matching rule also moves the current row, which fills the text and category
    // fields with that rule.
    SelectRule(t.Id);
}
