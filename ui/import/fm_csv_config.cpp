#include "fm_csv_config.h"

#include "i18n/message_text.h"
#include "import/utils_csv.h"
#include "ui/widgets/named.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

static TMessageText msgDoNotUse(u"TfmCSVConfig", 16010);
static TMessageText msgAmount(u"TfmCSVConfig", 16006);

// The opened rows as the grid shows them, read from the data set on demand.
class TCSVGridModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setDataset(std::shared_ptr<TCSVDataset> data)
    {
        beginResetModel();
        m_data = std::move(data);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_data ? 0 : m_data->RecordCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_data ? 0 : m_data->FieldCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_data || !index.isValid())
            return {};
        return m_data->Cell(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || !m_data)
            return {};
        if (orientation == Qt::Horizontal)
            return section < m_data->FieldCount() ? m_data->FieldNames().at(section) : QString();
        return section + 1;
    }

private:
    std::shared_ptr<TCSVDataset> m_data;
};

TfmCSVConfig::TfmCSVConfig(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmCSVConfig"))
{
    setObjectName(QStringLiteral("fmCSVConfig"));
    setSizeGripEnabled(true);
    resize(720, 460);
    auto combo = [this](const char *name) {
        auto *c = named(new QComboBox(this), name);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
        return c;
    };
    auto label = [this](const char *name) { return named(new QLabel(this), name); };
    cbFieldSeparator = combo("cbFieldSeparator");
    cbFieldSeparator->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("[Tab]"), QStringLiteral(":"),
                                QStringLiteral("@")});
    cbDate = combo("cbDate");
    cbAccountNumber = combo("cbAccountNumber");
    cbCheckNumber = combo("cbCheckNumber");
    cbAmountIn = combo("cbAmountIn");
    cbAmountOut = combo("cbAmountOut");
    cbDescription1 = combo("cbDescription1");
    cbDescription2 = combo("cbDescription2");
    cbReference = combo("cbReference");
    cbCategory = combo("cbCategory");
    ckTwoAmounts = named(new QCheckBox(QStringLiteral("Credit/Debit"), this), "ckTwoAmounts");
    ckTwoAmounts->setAccessibleName(QStringLiteral("Credit/Debit"));
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    Label7 = label("Label7");
    Label7->setText(QStringLiteral("Field Separator:"));
    laAmountIn = label("laAmountIn");
    laAmountOut = label("laAmountOut");
    laAmountOut->setText(QStringLiteral("Debit (Out):"));
    laCategory = label("laCategory");
    laDescription2 = label("laDescription2");
    CSVGrid = named(new QTableView(this), "CSVGrid");
    CSVGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CSVGrid->setWordWrap(false);
    CSVGrid->setAccessibleName(QStringLiteral("CSV data"));
    m_grid = new TCSVGridModel(this);
    CSVGrid->setModel(m_grid);
    Button1 = named(new QPushButton(this), "Button1");
    Button1->setDefault(true);
    Button2 = named(new QPushButton(this), "Button2");

    const std::pair<QLabel *, QWidget *> buddies[] = {
        {Label7, cbFieldSeparator}, {Label1, cbDate},         {Label2, cbAccountNumber}, {Label5, cbCheckNumber},
        {laAmountIn, cbAmountIn},   {laAmountOut, cbAmountOut}, {Label4, cbDescription1}, {Label6, cbReference},
        {laDescription2, cbDescription2}, {laCategory, cbCategory}};
    for (const auto &[l, w] : buddies)
        l->setBuddy(w);

    auto *map = new QGridLayout;
    map->addWidget(Label7, 0, 0);
    map->addWidget(cbFieldSeparator, 0, 1);
    map->addWidget(ckTwoAmounts, 0, 2, 1, 2);
    map->addWidget(Label1, 1, 0);
    map->addWidget(cbDate, 1, 1);
    map->addWidget(laAmountIn, 1, 2);
    map->addWidget(cbAmountIn, 1, 3);
    map->addWidget(Label2, 2, 0);
    map->addWidget(cbAccountNumber, 2, 1);
    map->addWidget(laAmountOut, 2, 2);
    map->addWidget(cbAmountOut, 2, 3);
    map->addWidget(Label5, 3, 0);
    map->addWidget(cbCheckNumber, 3, 1);
    map->addWidget(Label4, 3, 2);
    map->addWidget(cbDescription1, 3, 3);
    map->addWidget(Label6, 4, 0);
    map->addWidget(cbReference, 4, 1);
    map->addWidget(laDescription2, 4, 2);
    map->addWidget(cbDescription2, 4, 3);
    map->addWidget(laCategory, 5, 0);
    map->addWidget(cbCategory, 5, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(map);
    layout->addWidget(CSVGrid, 1);
    layout->addLayout(buttons);

    ShowError = [this](const QString &text) {
        QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    connect(Button1, &QPushButton::clicked, this, &TfmCSVConfig::Proceed);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ckTwoAmounts, &QCheckBox::toggled, this, &TfmCSVConfig::twoAmountsChanged);
    connect(cbFieldSeparator, &QComboBox::activated, this, [this] { PrepareView(); });
    for (QComboBox *box : mappingBoxes())
        connect(box, &QComboBox::activated, this, [this, box] { markUnused(box); });

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(16001, this, "windowTitle");
    caption(16002, Button1, Button1);
    caption(16003, Button2, Button2);
    caption(16004, Label1, cbDate);
    caption(16005, Label2, cbAccountNumber);
    Texts().text(16006, [this](const QString &v) {
        m_amountText = v;
        cbAmountIn->setAccessibleName(QString(v).remove(QLatin1Char(':')));
        twoAmountsChanged();
    });
    caption(16007, Label4, cbDescription1);
    caption(16008, Label5, cbCheckNumber);
    caption(16009, Label6, cbReference);
    Texts().text(16010, [this](const QString &v) {
        m_doNotUse = v;
        for (QComboBox *box : mappingBoxes())
            if (box->count() > 0)
                box->setItemText(0, v);
    });
    caption(16011, laCategory, cbCategory);
    caption(16012, laDescription2, cbDescription2);
    StartTranslation();
    cbFieldSeparator->setAccessibleName(QStringLiteral("Field Separator"));
    cbAmountOut->setAccessibleName(QStringLiteral("Debit (Out)"));

    // The locale's list separator is the first choice, added when the list lacks it.
    const QString local = QString(CSVListSeparator());
    int at = cbFieldSeparator->findText(local);
    if (at < 0) {
        cbFieldSeparator->addItem(local);
        at = cbFieldSeparator->count() - 1;
    }
    cbFieldSeparator->setCurrentIndex(at);
    twoAmountsChanged();
}

TfmCSVConfig::~TfmCSVConfig() = default;

QList<QComboBox *> TfmCSVConfig::mappingBoxes() const
{
    return {cbDate,         cbAccountNumber, cbCheckNumber, cbAmountIn, cbAmountOut,
            cbDescription1, cbDescription2,  cbReference,   cbCategory};
}

void TfmCSVConfig::twoAmountsChanged()
{
    const bool two = ckTwoAmounts->isChecked();
    laAmountIn->setText(two ? QStringLiteral("Credit (In)") : (m_amountText.isEmpty() ? msgAmount.text() : m_amountText));
    laAmountOut->setVisible(two);
    cbAmountOut->setVisible(two);
}

void TfmCSVConfig::markUnused(QComboBox *box)
{
    QPalette p = box->palette();
    p.setColor(QPalette::ButtonText, box->currentIndex() == 0 ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
    p.setColor(QPalette::Text, box->currentIndex() == 0 ? QColor(Qt::red) : palette().color(QPalette::Text));
    box->setPalette(p);
}

bool TfmCSVConfig::PrepareView()
{
    m_data.reset();
    m_grid->setDataset(nullptr);
    QString error;
    std::unique_ptr<TCSVDataset> opened =
        OpenCSVDataset(m_fileName, CSVSeparatorFromChoice(cbFieldSeparator->currentText()), &error);
    const QStringList names = opened ? opened->FieldNames() : QStringList();
    for (QComboBox *box : mappingBoxes()) {
        box->clear();
        box->addItem(m_doNotUse.isEmpty() ? msgDoNotUse.text() : m_doNotUse);
        box->addItems(names);
    }
    if (!opened) {
        if (ShowError)
            ShowError(error.isEmpty() ? m_fileName : error);
        return false;
    }
    m_data = std::move(opened);
    m_grid->setDataset(m_data);
    const int width = CSVGrid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20;
    for (int c = 0; c < m_data->FieldCount(); ++c)
        CSVGrid->setColumnWidth(c, width);

    const TCSVGuess g = GuessCSVMapping(names);
    const std::pair<QComboBox *, int> guesses[] = {
        {cbDate, g.DateField},           {cbAccountNumber, g.AccountField},   {cbCheckNumber, g.CheckNumField},
        {cbAmountOut, g.AmountOutField}, {cbAmountIn, g.AmountInField},       {cbDescription1, g.Description1Field},
        {cbDescription2, g.Description2Field}, {cbReference, g.ReferenceField}, {cbCategory, g.CategoryField}};
    for (const auto &[box, field] : guesses)
        box->setCurrentIndex(field + 1);
    ckTwoAmounts->setChecked(g.TwoAmountFields);
    twoAmountsChanged();
    return true;
}

TCSVConfig TfmCSVConfig::Config() const
{
    TCSVConfig c;
    c.DateField = cbDate->currentIndex() - 1;
    c.AccountField = cbAccountNumber->currentIndex() - 1;
    c.CheckNumField = cbCheckNumber->currentIndex() - 1;
    c.TwoAmountFields = ckTwoAmounts->isChecked();
    c.AmountInField = cbAmountIn->currentIndex() - 1;
    c.AmountOutField = cbAmountOut->currentIndex() - 1;
    c.Description1Field = cbDescription1->currentIndex() - 1;
    c.Description2Field = cbDescription2->currentIndex() - 1;
    c.ReferenceField = cbReference->currentIndex() - 1;
    c.CategoryField = cbCategory->currentIndex() - 1;
    c.CSVDataset = m_data;
    c.complete = bool(m_data);
    return c;
}

void TfmCSVConfig::Proceed()
{
    if (!m_data) {
        // Nothing could be opened with the chosen separator: there are no rows to map.
        if (ShowError)
            ShowError(QStringLiteral("The file could not be opened as CSV data."));
        return;
    }
    accept();
}

TCSVConfig TfmCSVConfig::GetCSVConfig(const QString &fileName, QWidget *parent,
                                      const std::function<void(TfmCSVConfig &)> &prepare)
{
    TfmCSVConfig dialog(parent);
    dialog.SetFileName(fileName);
    if (prepare)
        prepare(dialog);
    if (!QFileInfo::exists(fileName) || !dialog.PrepareView())
        return {};
    if (dialog.exec() != QDialog::Accepted)
        return {};
    TCSVConfig c = dialog.Config();
    c.complete = c.complete && dialog.HasData();
    return c;
}
