/*
 * A dialog that imports a statement file into the ledger. A picked file is first checked with
 * CheckStatementFileProblem; a CSV file is then mapped, either by a preset or through the mapping
 * dialog. After that TStatementLoader reads it while a TImportLoadingProgress window counts the
 * entries. The loader's readEnded signal leads to loadEnded, which closes that window and keeps
 * the file's text; its finished signal leads to listingEnded, which enables the controls again and
 * fills in the notices, column widths and selection count. The entries live in m_session, and
 * m_model shows them in lvImport. Each edit goes to the session first and is then redrawn with
 * refreshAll. While m_loading is set, most actions are ignored, and so are closing, reject and
 * done. ShowForImport runs the whole sequence: construct, Open, prepare, exec, Finish.
 */
#include "fm_import_transactions.h"
#include "import_account_choice.h"

#include "fm_import_loading.h"
#include "i18n/message_text.h"
#include "import/data_module.h"
#include "import/import_parser.h"
#include "import/parse_utils.h"
#include "import/statement_loader.h"
#include "import_list_model.h"
#include "ui/fm_rule_editor.h"
#include "ui/fm_transaction.h"
#include "ui/widgets/category_icon.h"
#include "ui/widgets/named.h"
#include "ui/widgets/paint_color.h"
#include "ui/widgets/readable_check_delegate.h"
#include "ui/widgets/theme_colors.h"
#include "ui/widgets/accessible_caption.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <iterator>


// Registered with Texts() in the constructor so that they follow the translation; showDateOrder,
// showPreset and showSelection fill their placeholders with format.
static TMessageText msgDatesUnread(u"TfmImportTransactions", 21032);
static TMessageText msgPresetApplied(u"TfmImportTransactions", 21041);
static TMessageText msgMonthFirst(u"TfmImportTransactions", 21043);
static TMessageText msgDayFirst(u"TfmImportTransactions", 21044);
static TMessageText msgDatesEitherWay(u"TfmImportTransactions", 21045);
static TMessageText msgDatesChosen(u"TfmImportTransactions", 21046);
static TMessageText msgDatesPreset(u"TfmImportTransactions", 21047);
static TMessageText msgDatesOnlyOther(u"TfmImportTransactions", 21048);
static TMessageText msgSelectedCount(u"TfmImportTransactions", 21049);

// Only builds the widgets, connects signals and registers texts. Nothing is listed until Open, and
// nothing is read until browse runs on the first show.
TfmImportTransactions::TfmImportTransactions(Tdm &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmImportTransactions")), m_dm(dm), m_session(dm)
{
    setObjectName(QStringLiteral("fmImportTransactions"));
    setSizeGripEnabled(true);
    resize(760, 480);

    edFileName = named(new QLineEdit(this), "edFileName");
    btBrowse = named(new QToolButton(this), "btBrowse");
    btBrowse->setText(QStringLiteral("..."));
    btReadFile = named(new QPushButton(this), "btReadFile");
    Label1 = named(new QLabel(this), "Label1");
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    QPalette tip = Label1->palette();
    tip.setColor(QPalette::WindowText, ReadableOn(Qt::red, tip.color(QPalette::Window)));
    Label1->setPalette(tip);

    pcImport = named(new QTabWidget(this), "pcImport");
    tsImportedTransactions = named(new QWidget(pcImport), "tsImportedTransactions");
    tsImportFileSource = named(new QWidget(pcImport), "tsImportFileSource");
    pcImport->addTab(tsImportedTransactions, QString());
    pcImport->addTab(tsImportFileSource, QString());

    m_model = new TImportListModel(m_session, m_dm, this);
    lvImport = named(new QTableView(tsImportedTransactions), "lvImport");
    lvImport->setModel(m_model);
    lvImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvImport->setSelectionMode(QAbstractItemView::SingleSelection);
    lvImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvImport->setShowGrid(true);
    lvImport->setWordWrap(false);
    lvImport->verticalHeader()->hide();
    // Rows have a fixed height of one font line plus 6 px, which suits single-line rows now that
    // word wrap is off.
    lvImport->verticalHeader()->setDefaultSectionSize(lvImport->fontMetrics().height() + 6);
    lvImport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvImport->horizontalHeader()->setHighlightSections(false);
    // The notes take what the other columns leave (fitNotes).
    lvImport->horizontalHeader()->setStretchLastSection(false);
    // The tick column is the style's indicator width plus 12 px. The static_assert ties the width
    // table to colCount, so adding a column does not compile until it is given a width.
    const int tickWidth = lvImport->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 12;
    const int widths[] = {tickWidth, 100, 100, 119, 119, 119, 130, 119};
    static_assert(std::size(widths) == TImportListModel::colCount);
    for (int c = 0; c < TImportListModel::colCount; ++c)
        lvImport->setColumnWidth(c, widths[c]);
    // Resizing any column other than Notes fits Notes again to the space that is left. Resizing
    // Notes itself is ignored, so the setColumnWidth call in fitNotes does not call fitNotes
    // again.
    connect(lvImport->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != TImportListModel::colNotes)
            fitNotes();
    });
    lvImport->setItemDelegateForColumn(TImportListModel::colCheck, new TReadableCheckDelegate(lvImport));
    lvImport->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter gives eventFilter the list's resizes and the Menu, Shift+F10 and Enter keys
    // before the view or the dialog sees them.
    lvImport->installEventFilter(this);
    pmCategory = named(new QMenu(this), "pmCategory");
    auto *listLayout = new QVBoxLayout(tsImportedTransactions);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(lvImport);

    meFileSource = named(new QPlainTextEdit(tsImportFileSource), "meFileSource");
    meFileSource->setReadOnly(true);
    meFileSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    meFileSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meFileSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *sourceLayout = new QVBoxLayout(tsImportFileSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(meFileSource);

    ckSelectAll = named(new QCheckBox(this), "ckSelectAll");
    ckSelectAll->setChecked(true);
    laSelectedCount = named(new QLabel(this), "laSelectedCount");
    laSelectedCount->setTextFormat(Qt::PlainText);
    ckLearn = named(new QCheckBox(this), "ckLearn");
    ckLearn->setChecked(true);
    laQIFDateFormat = named(new QLabel(this), "laQIFDateFormat");
    cbQIFDateFormat = named(new QComboBox(this), "cbQIFDateFormat");
    cbQIFDateFormat->addItems({QString(), QString()});
    laQIFDateFormat->setBuddy(cbQIFDateFormat);
    // Hidden until listingEnded shows them for a QIF or CSV file.
    laQIFDateFormat->hide();
    cbQIFDateFormat->hide();
    laDateOrderNotice = named(new QLabel(this), "laDateOrderNotice");
    laDateOrderNotice->setTextFormat(Qt::PlainText);
    laDateOrderNotice->setWordWrap(true);
    laDateOrderNotice->setFrameShape(QFrame::StyledPanel);
    laDateOrderNotice->setMargin(4);
    laDateOrderNotice->hide();
    laPresetNotice = named(new QLabel(this), "laPresetNotice");
    laPresetNotice->setTextFormat(Qt::PlainText);
    laPresetNotice->setWordWrap(true);
    btChangeMapping = named(new QPushButton(this), "btChangeMapping");
    laPresetNotice->setBuddy(btChangeMapping);
    auto *presetRow = new QWidget(this);
    presetRow->setObjectName(QStringLiteral("paPresetNotice"));
    auto *presetLayout = new QHBoxLayout(presetRow);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->addWidget(laPresetNotice, 1);
    presetLayout->addWidget(btChangeMapping);
    presetRow->hide();
    Button1 = named(new QPushButton(this), "Button1");
    Button1->setDefault(true);
    Button2 = named(new QPushButton(this), "Button2");
    btRules = named(new QPushButton(this), "btRules");

    auto *top = new QHBoxLayout;
    top->addWidget(edFileName, 1);
    top->addWidget(btBrowse);
    top->addWidget(btReadFile);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ckSelectAll);
    bottom->addWidget(laSelectedCount);
    bottom->addSpacing(8);
    bottom->addWidget(ckLearn);
    bottom->addSpacing(16);
    bottom->addWidget(laQIFDateFormat);
    bottom->addWidget(cbQIFDateFormat);
    bottom->addStretch();
    bottom->addWidget(btRules);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label1);
    layout->addWidget(laDateOrderNotice);
    layout->addWidget(presetRow);
    layout->addWidget(pcImport, 1);
    layout->addLayout(bottom);

    // The loader works on the same session that the model shows. While the loading window exists,
    // each progress report goes to it. When Loading(1) returns false because the user cancelled,
    // the read is cancelled. Between loads m_progress is null, so late reports are ignored.
    m_loader = new TStatementLoader(m_session, this);
    connect(m_loader, &TStatementLoader::progress, this, [this](int count) {
        if (m_progress && !m_progress->Loading(1, count))
            m_loader->Cancel();
    });
    // A load ends in two steps: readEnded when reading is over, then finished when the listing is
    // done. listingEnded also copes with finished coming alone.
    connect(m_loader, &TStatementLoader::readEnded, this, &TfmImportTransactions::loadEnded);
    connect(m_loader, &TStatementLoader::finished, this, &TfmImportTransactions::listingEnded);

    // ChooseFile and EditTransaction are replaceable function members. browse and lvImportDblClick
    // do nothing while they are empty.
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(
            this, m_fileDialogTitle, edFileName->text(),
            QStringLiteral("Quicken, MSMoney, CSV (QFX,OFX,QIF,QBO,OFC,CSV) (*.QFX *.QBO *.OFX *.QIF *.OFC *.CSV "
                           "*.qfx *.qbo *.ofx *.qif *.ofc *.csv)"));
    };
    EditTransaction = [this](TTransaction &record) { return TfmTransaction::EditTransaction(m_dm, record, this); };

    connect(btBrowse, &QToolButton::clicked, this, &TfmImportTransactions::browse);
    connect(btReadFile, &QPushButton::clicked, this, [this] { ShowFile(edFileName->text()); });
    connect(btChangeMapping, &QPushButton::clicked, this, &TfmImportTransactions::ChangeMapping);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Whose rows these are is settled before the window closes, so that a cancel keeps it open.
        if (!m_loading) {
            // The account is asked for only for rows the session cannot map itself. An empty
            // optional means the user cancelled, so the dialog stays open with its list.
            const std::optional<qint32> account = ChooseImportAccount(m_dm, m_session.UnmappedAccounts(), this, AskAccount);
            if (!account)
                return;
            m_session.TargetAccount = *account;
        }
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btRules, &QPushButton::clicked, this, &TfmImportTransactions::btRulesClick);
    // The box shows what is selected; a click selects every entry not held back,
    // or, when all of them are selected, none.
    connect(ckSelectAll, &QCheckBox::clicked, this, [this] {
        // m_selectAllState is the state from before the click; the box has already changed its own
        // state by the time clicked arrives. For example, a partially checked box gives
        // SetSelectAll(true), and a fully checked one gives SetSelectAll(false).
        m_session.SetSelectAll(m_selectAllState != Qt::Checked);
        m_model->refreshAll();
    });
    // Any change to a tick, or a new list, counts the selection again and sets the select-all box
    // to match.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TfmImportTransactions::showSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfmImportTransactions::showSelection);
    connect(cbQIFDateFormat, &QComboBox::activated, this, &TfmImportTransactions::dateOrderChosen);
    connect(ckLearn, &QCheckBox::toggled, this, [this](bool checked) { m_session.Learn = checked; });
    // Right-click first selects the row under the pointer, because SetCategoryItem acts on
    // SelectedRow. A click below the last row keeps whatever was selected.
    connect(lvImport, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex at = lvImport->indexAt(pos);
        if (at.isValid())
            lvImport->selectRow(at.row());
        pmCategoryPopup();
        pmCategory->exec(lvImport->viewport()->mapToGlobal(pos));
    });
    connect(lvImport, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            lvImportDblClick(index.row());
    });
    // The file's text goes into the text box only when its page is opened (see showSource).
    connect(pcImport, &QTabWidget::currentChanged, this, [this] {
        if (pcImport->currentWidget() == tsImportFileSource)
            showSource();
    });

    // Each translation sets the widget's "text" property and an accessible name derived from the
    // same text by AccessibleCaption.
    auto caption = [this](quint16 key, QWidget *w) {
        Texts().text(key, [w](const QString &v) {
            w->setProperty("text", v);
            w->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(21001, this, "windowTitle");
    caption(21002, laQIFDateFormat);
    // The combo box is named by the label's caption with its colon removed.
    Texts().text(21002, [this](const QString &v) { cbQIFDateFormat->setAccessibleName(QString(v).remove(QLatin1Char(':'))); });
    caption(21003, Button1);
    caption(21004, Button2);
    caption(21005, ckSelectAll);
    caption(21006, ckLearn);
    Texts().text(21007, [this](const QString &v) { cbQIFDateFormat->setItemText(0, v); });
    Texts().text(21008, [this](const QString &v) { cbQIFDateFormat->setItemText(1, v); });
    caption(21009, Label1);
    caption(21010, btReadFile);
    caption(21061, btRules);
    // Titles are kept in colCount slots. Each translated title updates its own slot and sends the
    // whole list to the model again. The Check column has no key, so its title stays empty.
    m_columnTitles = QStringList(TImportListModel::colCount, QString());
    const std::pair<quint16, int> titles[] = {
        {21011, TImportListModel::colAccount}, {21012, TImportListModel::colDate}, {21013, TImportListModel::colCategory},
        {21014, TImportListModel::colIn},      {21015, TImportListModel::colOut},  {21030, TImportListModel::colStatus},
        {21016, TImportListModel::colNotes}};
    for (const auto &[key, column] : titles)
        Texts().text(key, [this, column = column](const QString &v) {
            m_columnTitles[column] = v;
            m_model->setHeaders(m_columnTitles);
        });
    Texts().text(21017, [this](const QString &v) {
        m_fileDialogTitle = v;
        btBrowse->setAccessibleName(v);
        edFileName->setAccessibleName(v);
    });
    Texts().text(21018, [this](const QString &v) { m_model->setAlreadyImportedHint(v); });
    Texts().text(21042, [this](const QString &v) {
        btChangeMapping->setText(v);
        // The accessible name drops the "..." of the button's caption.
        btChangeMapping->setAccessibleName(AccessibleCaption(v).remove(QStringLiteral("...")));
    });
    Texts()
        .message(msgDatesEitherWay)
        .message(msgDatesUnread)
        .message(msgDatesChosen)
        .message(msgDatesPreset)
        .message(msgDatesOnlyOther)
        .message(msgMonthFirst)
        .message(msgDayFirst)
        .message(msgPresetApplied)
        .message(msgSelectedCount);
    for (TMessageText *m : TImportListModel::Messages())
        Texts().message(*m);
    // Called after every text and message has been registered. The texts below are set once here,
    // not through a callback.
    StartTranslation();
    lvImport->setAccessibleName(msgTransactions.text());
    meFileSource->setAccessibleName(msgSource.text());
    pcImport->setAccessibleName(windowTitle());
    pcImport->setTabText(0, msgTransactions.text());
    pcImport->setTabText(1, msgSource.text());
    lvImport->setToolTip(msgRightClickCategory.text());
    pcImport->setCurrentWidget(tsImportedTransactions);
}

// m_loader is a child QObject, so ~QObject would delete it only after the members, m_session
// included, had been destroyed.
TfmImportTransactions::~TfmImportTransactions()
{
    // The reader works on the session: it must end before the session does.
    delete m_loader;
}

// Called before exec. It sets the date order box to the locale's order and starts with an empty
// session and list.
void TfmImportTransactions::Open()
{
    cbQIFDateFormat->setCurrentIndex(int(LocaleDateOrder()));
    m_session.BeginFile();
    m_model->reload();
}

// Returns the id from AddImportedTransactions when the dialog was accepted, and 0 when it was
// cancelled.
qint32 TfmImportTransactions::Finish(bool accepted)
{
    qint32 tid = 0;
    // A cancelled import keeps what it learned (as a step of its own in the history).
    if (!accepted && !m_loading) {
        m_session.KeepLearnedRules();
        if (!m_session.StoreError.isEmpty())
            m_dm.Ui().MessageDlg(m_session.StoreError, TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
    if (accepted && !m_loading) {
        // The main window keeps painting while a long statement goes in; no input reaches it meanwhile.
        m_session.StoreProgress = [](int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        tid = AddImportedTransactions();
        m_session.StoreProgress = {};
        if (!m_session.StoreError.isEmpty())
            m_dm.Ui().MessageDlg(m_session.StoreError, TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
    return tid;
}

// prepare runs after Open and before the window is shown. It can therefore set members such as
// ChooseFile, EditTransaction or the file name before browse runs on the first show. The window
// lives on the stack and is gone when this returns.
qint32 TfmImportTransactions::ShowForImport(Tdm &dm, QWidget *parent,
                                            const std::function<void(TfmImportTransactions &)> &prepare)
{
    TfmImportTransactions window(dm, parent);
    window.Open();
    if (prepare)
        prepare(window);
    const bool accepted = window.exec() == QDialog::Accepted;
    return window.Finish(accepted);
}

// Only on the first show. The zero-delay timer runs browse once exec's event loop is running, so
// the file dialog opens over the visible window.
void TfmImportTransactions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    QTimer::singleShot(0, this, &TfmImportTransactions::browse);
}

// A cancelled file dialog returns an empty string. The name already in edFileName is then read
// again, and an empty name just clears the list in loadFile.
void TfmImportTransactions::browse()
{
    if (m_loading || !ChooseFile)
        return;
    const QString picked = ChooseFile();
    if (!picked.isEmpty())
        edFileName->setText(picked);
    ShowFile(edFileName->text());
}

void TfmImportTransactions::showMessage(const QString &text)
{
    m_dm.Ui().MessageDlg(text, TDataModuleUi::mtError, TDataModuleUi::mbOK);
}

// The tab widget and the source text are not in the list, so both pages can still be looked at
// during a load. Button2 and the close, reject and done handlers keep the dialog open.
void TfmImportTransactions::setLoading(bool loading)
{
    m_loading = loading;
    for (QWidget *w : std::initializer_list<QWidget *>{edFileName, btBrowse, btReadFile, cbQIFDateFormat, ckSelectAll,
                                                       ckLearn, Button1, Button2, lvImport, btRules, btChangeMapping})
        w->setEnabled(!loading);
    if (loading)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Always loads with a fresh date order and CSV mapping.
void TfmImportTransactions::ShowFile(const QString &fileName) { loadFile(fileName, false); }

// Reads the last loaded file again, not edFileName, and passes askMapping to MapCSV. It does
// nothing until a file has been loaded.
void TfmImportTransactions::ChangeMapping()
{
    if (m_loading || m_loadedFile.isEmpty())
        return;
    loadFile(m_loadedFile, false, true);
}

// The row shows only when a preset name is set and the file is a CSV.
void TfmImportTransactions::showPreset()
{
    const QString name = m_session.PresetApplied;
    laPresetNotice->setText(name.isEmpty() ? QString() : msgPresetApplied.format({name}));
    laPresetNotice->setAccessibleName(laPresetNotice->text());
    laPresetNotice->parentWidget()->setVisible(!name.isEmpty() && m_loadExtension == QLatin1String("CSV"));
}

// Ignored unless the box refers to the file that is listed, that is, the name was not edited after
// loading. Index 1 chooses DayFirst and any other index chooses MonthFirst. The reload keeps the
// CSV mapping so it is not asked for again.
void TfmImportTransactions::dateOrderChosen(int index)
{
    if (m_loading || m_loadedFile.isEmpty() || m_loadedFile != edFileName->text())
        return;
    m_session.DateOrder = TDateOrderRequest::Chosen(index == 1 ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
    loadFile(m_loadedFile, true);
}

// Callers differ only in the flags. ShowFile passes keepMapping false, so even the same file
// starts over with Automatic order and no mapping. dateOrderChosen passes true for the loaded
// file, so its Chosen order and mapping survive. ChangeMapping passes askMapping true.
void TfmImportTransactions::loadFile(const QString &fileName, bool keepMapping, bool askMapping)
{
    if (m_loading)
        return;
    // A choice of date order holds for the file it was made for only.
    if (fileName != m_loadedFile || !keepMapping) {
        m_session.DateOrder = TDateOrderRequest::Automatic();
        m_loadedMapping.reset();
    }
    // Everything is cleared before any check, so a failed or cancelled load leaves an empty list
    // and no source text. m_sourceShown is set true so that showSource does nothing until
    // readingOver supplies new text.
    m_loadedFile = fileName;
    laDateOrderNotice->hide();
    laPresetNotice->parentWidget()->hide();
    m_session.BeginFile();
    m_model->reload();
    m_sourceText.clear();
    meFileSource->clear();
    m_sourceShown = true;
    // A blank name stops here with the empty list and emits no loadFinished.
    if (fileName.trimmed().isEmpty())
        return;
    m_loadExtension = UpperFileExtension(fileName);
    m_session.Learn = ckLearn->isChecked();

    // The mapping dialog comes first: it is a window, and the reader cannot wait for one.
    QString detail;
    // The mapping dialog reads a CSV file whole: its lines are looked at first. The
    // reader looks at the lines of the other files itself.
    const TStatementProblem problem =
        CheckStatementFileProblem(fileName, &detail, m_loadExtension == QLatin1String("CSV"));
    // Each path that abandons the attempt after this point emits loadFinished, as listingEnded
    // does for a finished read.
    if (problem != TStatementProblem::None) {
        showMessage(fileName + QStringLiteral(": ") + StatementProblemText(problem, detail));
        Q_EMIT loadFinished();
        return;
    }
    TCSVConfig csv;
    if (m_loadExtension == QLatin1String("CSV")) {
        if (keepMapping && m_loadedMapping) {
            csv = *m_loadedMapping;
        } else {
            // A file of a known layout is mapped by its preset without asking.
            csv = m_session.MapCSV(fileName, askMapping);
            // An incomplete mapping or one without a dataset abandons the load, leaving the list
            // empty.
            if (!csv.complete || !csv.CSVDataset) {
                Q_EMIT loadFinished();
                return;
            }
        }
        // Kept so that a later date-order reload of this file can reuse the mapping without
        // asking.
        m_loadedMapping = std::make_shared<TCSVConfig>(csv);
    }

    // Created anew for each load with ProgressClock; an empty clock makes the progress object use
    // the steady clock. OnCancel cancels the reader at once, without waiting for the next progress
    // report.
    m_progress = std::make_unique<TImportLoadingProgress>(this, ProgressClock);
    m_progress->OnCancel = [this] { m_loader->Cancel(); };
    m_progress->Loading(0, 0);
    setLoading(true);
    // The list shows nothing while the loader fills the session, until listingEnded unhides it.
    m_model->setHidden(true);
    // ReaderStep is copied at each start, so a change made between loads takes effect on the next
    // one.
    m_loader->ReaderStep = ReaderStep;
    m_loader->Start(fileName, csv);
}

void TfmImportTransactions::loadEnded()
{
    // Reading is over; the listing follows in slices.
    readingOver();
}

// Ends the loading window with mode 2 and drops it. A null m_progress is also what tells
// listingEnded that this has already run. The new source text is shown at once only if its page is
// open.
void TfmImportTransactions::readingOver()
{
    if (m_progress)
        m_progress->Loading(2, 0);
    m_progress.reset();
    m_sourceText = m_loader->SourceText();
    m_sourceShown = false;
    if (pcImport->currentWidget() == tsImportFileSource)
        showSource();
}

// setLoading(false) comes before showSelection, because the selected count is only shown when no
// load is running. The reader's error is shown last, after the list is fully set up.
void TfmImportTransactions::listingEnded()
{
    if (m_progress) // nothing was listed (a problem, or cancelled): loadEnded did not come
        readingOver();
    m_model->setHidden(false);
    setLoading(false);
    // UpperFileExtension gives the upper-case extension, so "qif" and "QIF" both show the date
    // order controls.
    const bool dated = m_loadExtension == QLatin1String("QIF") || m_loadExtension == QLatin1String("CSV");
    laQIFDateFormat->setVisible(dated);
    cbQIFDateFormat->setVisible(dated);
    if (dated)
        showDateOrder();
    showPreset();
    fitColumns();
    showSelection();
    const QString error = m_loader->ErrorText();
    if (!error.isEmpty())
        showMessage(edFileName->text() + QStringLiteral(": ") + error);
    Q_EMIT loadFinished();
}

// The loop fits every column except the last one, Category and Check. Notes then takes the rest in
// fitNotes. The margin is twice the focus frame margin plus one, plus 4; a margin of 2 px gives 10
// px.
void TfmImportTransactions::fitColumns()
{
    for (int c = 0; c < TImportListModel::colCount - 1; ++c)
        if (c != TImportListModel::colCategory && c != TImportListModel::colCheck)
            lvImport->resizeColumnToContents(c);
    const QFontMetrics metrics = lvImport->fontMetrics();
    const int margin = 2 * (lvImport->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvImport) + 1) + 4;
    // A date of any row, as wide as the locale writes its widest one.
    const int date = metrics.horizontalAdvance(QLocale().toString(QDate(2024, 12, 28), QLocale::ShortFormat)) + margin;
    if (lvImport->columnWidth(TImportListModel::colDate) < date)
        lvImport->setColumnWidth(TImportListModel::colDate, date);
    // A long account name (an IBAN) is cut rather than the notes.
    const int account = metrics.averageCharWidth() * 24 + margin;
    if (lvImport->columnWidth(TImportListModel::colAccount) > account)
        lvImport->setColumnWidth(TImportListModel::colAccount, account);
    // A statement that names no account (a CSV file) shows no empty Account column.
    lvImport->setColumnHidden(TImportListModel::colAccount, !m_model->HasAccounts());
    fitNotes();
}

// Notes gets the viewport width less the visible other columns, but never less than its title plus
// 16 px or 20 average characters. For example, a viewport of 900 px with 700 px of other columns
// gives 200 px. With 850 px of other columns, the minimum applies and a horizontal scroll bar
// appears.
void TfmImportTransactions::fitNotes()
{
    const int notes = TImportListModel::colNotes;
    const QHeaderView *header = lvImport->horizontalHeader();
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != notes && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    const QFontMetrics metrics = lvImport->fontMetrics();
    const int least = qMax(header->fontMetrics().horizontalAdvance(m_columnTitles.value(notes)) + 16,
                           metrics.averageCharWidth() * 20);
    const int width = qMax(least, lvImport->viewport()->width() - others);
    // The width is only set when it differs, so a call that changes nothing sends no further
    // resize.
    if (header->sectionSize(notes) != width)
        lvImport->setColumnWidth(notes, width);
}

// Without dates it returns and leaves the notice hidden, as loadFile left it. Otherwise the box is
// set to the order that was used.
void TfmImportTransactions::showDateOrder()
{
    const TDateOrderDecision &d = m_session.Dates;
    if (!d.HasDates())
        return;
    cbQIFDateFormat->setCurrentIndex(int(d.Order));
    const auto words = [](TDateOrder order) {
        return order == TDateOrder::DayFirst ? msgDayFirst.text() : msgMonthFirst.text();
    };
    const QString used = words(d.Order);
    const QString otherOrder = words(d.Order == TDateOrder::DayFirst ? TDateOrder::MonthFirst : TDateOrder::DayFirst);
    // The list shows the locale's dates: an example says how the file's text was read.
    const QString sample = d.SampleText;
    const QString day = QLocale().toString(d.SampleDate(), QLocale::LongFormat);
    QStringList lines;
    // An either-way note names where the order came from: the user's choice, the preset, or the
    // automatic guess, in that order of priority.
    if (d.EitherWay) {
        if (d.Forced)
            lines << msgDatesChosen.format({used, sample, day});
        else if (!d.Preset.isEmpty())
            lines << msgDatesPreset.format({used, d.Preset, sample, day});
        else
            lines << msgDatesEitherWay.format({used, sample, day});
    }
    // Unread counts all dates not read, and UnreadOther counts those that only the other order
    // could read. For example, Unread 5 and UnreadOther 2 give one line for 2 dates and one line
    // for 3.
    if (d.UnreadOther > 0)
        lines << msgDatesOnlyOther.format({d.UnreadOther, otherOrder});
    if (d.Unread - d.UnreadOther > 0)
        lines << msgDatesUnread.format({d.Unread - d.UnreadOther});
    laDateOrderNotice->setText(lines.join(QLatin1Char('\n')));
    laDateOrderNotice->setAccessibleName(laDateOrderNotice->text());
    laDateOrderNotice->setVisible(!lines.isEmpty());
}

// Counts ticks over all entries, but only entries that are not held back and have a valid date
// decide the select-all box. For example, 10 entries with 2 held back and all 8 others ticked give
// Checked, even if a held-back entry is not ticked.
void TfmImportTransactions::showSelection()
{
    const std::vector<TImportEntry> &entries = m_session.Entries();
    int selected = 0, selectable = 0, selectableChecked = 0;
    for (const TImportEntry &e : entries) {
        selected += e.checked ? 1 : 0;
        if (!e.HeldBack() && e.record->FDate.isValid()) {
            ++selectable;
            selectableChecked += e.checked ? 1 : 0;
        }
    }
    m_selectAllState = selectable > 0 && selectableChecked == selectable ? Qt::Checked
                       : selectableChecked == 0                          ? Qt::Unchecked
                                                                         : Qt::PartiallyChecked;
    {
        // Setting the state from code sends no signals from the box.
        const QSignalBlocker quiet(ckSelectAll);
        ckSelectAll->setCheckState(m_selectAllState);
    }
    const bool listed = !entries.empty() && !m_loading;
    laSelectedCount->setText(listed ? msgSelectedCount.format({selected, int(entries.size())}) : QString());
    laSelectedCount->setAccessibleName(laSelectedCount->text());
    laSelectedCount->setVisible(listed);
}

void TfmImportTransactions::showSource()
{
    // A statement's text can be megabytes: it goes into the text box when the page is seen.
    if (m_sourceShown)
        return;
    m_sourceShown = true;
    meFileSource->setPlainText(m_sourceText);
}

// Selection is single-row, so at most one row comes back. A current index counts only when it is
// selected; otherwise the result is -1.
int TfmImportTransactions::SelectedRow() const
{
    const QModelIndexList rows = lvImport->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    const QModelIndex current = lvImport->currentIndex();
    return current.isValid() && lvImport->selectionModel()->isSelected(current) ? current.row() : -1;
}

// The menu is rebuilt each time it opens. It holds the category lists of types 1 and 2, each
// without its first and last element and followed by a separator, and then an entry that adds a
// category.
void TfmImportTransactions::pmCategoryPopup()
{
    pmCategory->clear();
    for (int type : {1, 2}) {
        const QList<TCategory *> *list = m_dm.GetCategoryList(type);
        if (list) {
            for (int i = 1; i < list->size() - 1; ++i) {
                const TCategory *c = list->at(i);
                QAction *a = pmCategory->addAction(CategoryMenuIcon(c, palette()), c->FName);
                const qint32 id = c->FId;
                a->setData(id);
                connect(a, &QAction::triggered, this, [this, id] { SetCategoryItem(id); });
            }
        }
        pmCategory->addSeparator();
    }
    QAction *add = pmCategory->addAction(msgAddNewCategory.text());
    add->setObjectName(QStringLiteral("mnAddNewCategory"));
    connect(add, &QAction::triggered, this, [this] {
        if (!AddCategory)
            return;
        // A new category is applied to the selected row only when AddCategory returns an id above
        // 0.
        const qint32 id = AddCategory(1);
        if (id > 0)
            SetCategoryItem(id);
    });
}

// This is the keyboard route to the menu. With no selected row, the current row is selected first,
// and the menu opens below the row's Category cell after it has been scrolled into view.
void TfmImportTransactions::CategoryMenuAtRow()
{
    int row = SelectedRow();
    if (row < 0 && lvImport->currentIndex().isValid()) {
        row = lvImport->currentIndex().row();
        lvImport->selectRow(row);
    }
    if (row < 0 || m_loading)
        return; // no entry to give a category to
    const QModelIndex cell = m_model->index(row, TImportListModel::colCategory);
    lvImport->scrollTo(cell);
    const QRect rect = lvImport->visualRect(cell);
    pmCategoryPopup();
    pmCategory->exec(lvImport->viewport()->mapToGlobal(rect.bottomLeft()));
}

bool TfmImportTransactions::eventFilter(QObject *watched, QEvent *event)
{
    // Deferred so that fitNotes reads the viewport after the resize has finished.
    if (watched == lvImport && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &TfmImportTransactions::fitNotes);
    if (watched == lvImport) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_Menu && mods == Qt::NoModifier)
                || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
                CategoryMenuAtRow();
                return true;
            }
            // Enter on the list ticks or unticks the entry, as Space does; it must
            // not reach the dialog's default button and store the whole import.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                const QModelIndex current = lvImport->currentIndex();
                if (current.isValid() && !m_loading) {
                    const QModelIndex box = m_model->index(current.row(), TImportListModel::colCheck);
                    // The tick changes through the model's setData, so dataChanged updates the
                    // selected count as a click would.
                    const bool checked = m_model->data(box, Qt::CheckStateRole).toInt() == Qt::Checked;
                    m_model->setData(box, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                }
                return true;
            }
            // Enter with modifiers is swallowed too, so it cannot reach the default button either.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return true;
        }
        // The platform's own event for the Menu key would open the menu a second
        // time, at the mouse pointer: the key press above has opened it at the row.
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A view row is an index into the session's entries, as lvImportDblClick also assumes. After the
// change, every row is redrawn.
void TfmImportTransactions::SetCategoryItem(qint32 catid)
{
    const int row = SelectedRow();
    if (row < 0 || m_loading)
        return;
    m_session.SetCategoryItem(row, catid);
    m_model->refreshAll();
}

void TfmImportTransactions::lvImportDblClick(int row)
{
    // The row must be within the session's entries. When the editor returns false, nothing is
    // marked as edited.
    if (m_loading || row < 0 || row >= int(m_session.Entries().size()) || !EditTransaction)
        return;
    TTransaction &record = *m_session.Entries()[size_t(row)].record;
    if (!EditTransaction(record))
        return;
    m_session.RecordEdited(row);
    m_model->refreshAll();
}

void TfmImportTransactions::btRulesClick()
{
    if (m_loading)
        return;
    // What this import learned so far is written first, so that the editor shows it.
    m_session.KeepLearnedRules();
    TLedgerEdits edits(m_dm);
    TfmRuleEditor::ShowRuleEditor(m_dm, edits, this);
    // Called after the editor closes, whatever the user did in it, and then the list is redrawn.
    m_session.RulesChanged();
    m_model->refreshAll();
}

qint32 TfmImportTransactions::AddImportedTransactions()
{
    return m_session.AddImportedTransactions();
}

// Escape also arrives here, so it cannot close the dialog during a load either.
void TfmImportTransactions::reject()
{
    if (m_loading)
        return; // Cancel of the loading window stops a load, not this window
    QDialog::reject();
}

// Guards accept and any other path that ends the dialog during a load.
void TfmImportTransactions::done(int result)
{
    if (m_loading)
        return;
    QDialog::done(result);
}

void TfmImportTransactions::closeEvent(QCloseEvent *event)
{
    if (m_loading) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfmImportTransactions::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the visible page by a line wherever the pointer is.
    QAbstractScrollArea *area = pcImport->currentWidget() == tsImportFileSource
                                    ? static_cast<QAbstractScrollArea *>(meFileSource)
                                    : static_cast<QAbstractScrollArea *>(lvImport);
    // Only the sign of the wheel delta counts. A delta of +120 and one of +240 both scroll up by
    // one single step.
    const int steps = event->angleDelta().y() > 0 ? -1 : event->angleDelta().y() < 0 ? 1 : 0;
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value()
                                        + steps * area->verticalScrollBar()->singleStep());
    event->accept();
}
