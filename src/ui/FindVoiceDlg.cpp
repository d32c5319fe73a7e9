/*
 * The non-modal "Find Voice" window: a query row (name, category, inits, folder), a result table
 * filled lazily by the model, and a status line with scan progress. SearchIn queries the index and
 * also starts a scan of the chosen folder. While the scan reports progress, Query repeats at most
 * every kRequeryMs. When the scan ends, one last query runs, asking for the scan's problems only
 * after a clean finish. Answers reach OnAnswer through the BackgroundQuery callback, which swaps
 * the model's pages and writes the status line. Selecting a row calls the show hook; a
 * double-click, or Return in the list, shows the voice and then calls the send hook.
 */
#include "FindVoiceDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "BackgroundQuery.h"
#include "BackgroundScan.h"
#include "FindResultModel.h"
#include "FolderNames.h"
#include "Tagged.h"
#include "ui/bank/VoiceDragSource.h"
#include "ui/bank/VoiceMime.h"
#include "voice/EX5Info.h"

namespace {

// Categories 1 to 22 are listed first; the 23rd pass maps to number 0, so that category comes
// last.
constexpr int kCategoryCount = 23;
// While a scan runs the list follows what it has stored at most this often.
constexpr qint64 kRequeryMs = 500;

QPushButton* Button(const QString& text, int controlId, QWidget* parent) {
    auto* button = Tagged(new QPushButton(text, parent), controlId);
    // Return belongs to the list: no button is pressed by it.
    button->setAutoDefault(false);
    return button;
}

// "Every category", then each code as a voice row shows it ("xx" for "--") with its name.
void FillCategories(QComboBox* box) {
    const EX5Info info;
    // An empty data value is passed on as the query's category for this item.
    box->addItem(QStringLiteral("Every category"), QString());
    for (int category = 1; category <= kCategoryCount; ++category) {
        const uint32_t number = category == kCategoryCount ? 0 : uint32_t(category);
        const QString code = QString::fromLatin1(info.GetCategoryCode(number));
        // The item's data is the code as shown, so a query carries "xx" rather than "--".
        const QString shown = code == QStringLiteral("--") ? QStringLiteral("xx") : code;
        box->addItem(
            shown + QStringLiteral("  ") + QString::fromLatin1(info.GetCategoryName(number)),
            shown);
    }
}

}  // namespace

FindVoiceDlg::FindVoiceDlg(QWidget* parent, Hooks hooks)
    : QDialog(parent),
      m_Hooks(std::move(hooks)),
      m_Queries(std::make_unique<BackgroundQuery>(
          [this](QueryAnswer answer) { OnAnswer(std::move(answer)); })),
      m_Scan(std::make_unique<BackgroundScan>()) {
    setWindowTitle(QStringLiteral("Find Voice"));
    setProperty("controlId", 1100);
    // Non-modal, so the main window stays usable while this one is open.
    setModal(false);
    CreateControls();
    connect(m_Scan.get(), &BackgroundScan::Progress, this, &FindVoiceDlg::OnProgress);
    connect(m_Scan.get(), &BackgroundScan::Finished, this, &FindVoiceDlg::OnScanEnded);
    // As the command line says it on standard error: the index is locked by another program.
    connect(m_Scan.get(), &BackgroundScan::Waiting, m_Status, &QLabel::setText);
    resize(640, 420);
}

// The threads end before the controls they report to go.
FindVoiceDlg::~FindVoiceDlg() {
    m_Scan.reset();
    m_Queries.reset();
}

void FindVoiceDlg::CreateControls() {
    m_Text = Tagged(new QLineEdit(this), 1101);
    m_Category = Tagged(new QComboBox(this), 1102);
    FillCategories(m_Category);
    m_ShowInits = Tagged(new QCheckBox(QStringLiteral("Show Inits"), this), 1103);
    m_SearchIn = Tagged(new QComboBox(this), 1104);
    m_SearchIn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPushButton* pick = Button(QStringLiteral("Folder..."), 1105, this);
    CreateResultList();
    m_Progress = Tagged(new QProgressBar(this), 1107);
    m_Cancel = Button(QStringLiteral("Cancel"), 1108, this);
    m_Status = Tagged(new QLabel(this), 1109);
    m_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Progress and Cancel stay hidden until a scan starts.
    ShowScanning(false);

    // Each change to the name, category or inits box runs a new query at once.
    connect(m_Text, &QLineEdit::textChanged, this, &FindVoiceDlg::Query);
    connect(m_Category, &QComboBox::currentIndexChanged, this, &FindVoiceDlg::Query);
    connect(m_ShowInits, &QCheckBox::toggled, this, &FindVoiceDlg::Query);
    connect(pick, &QPushButton::clicked, this, &FindVoiceDlg::PickFolder);
    // activated fires only when the user chooses an item, not on SearchIn's own setCurrentIndex,
    // so SearchIn does not re-enter itself. Choosing the current folder again starts a new scan.
    connect(m_SearchIn, &QComboBox::activated, this,
            [this](int item) { SearchIn(m_SearchIn->itemData(item).toByteArray()); });
    connect(m_Cancel, &QPushButton::clicked, this, [this] { m_Scan->Cancel(); });
    LayOut(pick);
}

void FindVoiceDlg::CreateResultList() {
    m_Model = new FindResultModel(this);
    // A table rather than a tree view: a tree keeps an item for every row, 200 MB for a few
    // million voices, where a table asks the model only for the rows it shows.
    m_Results = Tagged(new QTableView(this), 1106);
    m_Results->setModel(m_Model);
    m_Results->setShowGrid(false);
    m_Results->setWordWrap(false);
    // Tab leaves the table instead of moving from cell to cell.
    m_Results->setTabKeyNavigation(false);
    m_Results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Results->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* rows = m_Results->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed height taken from the font means no row is measured one by one.
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    // Measured once from the font: measuring a quarter of a million rows would stall.
    QHeaderView* header = m_Results->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(FindResultModel::kBank, QHeaderView::Stretch);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Slot, code and name get fixed widths in digit widths (9, 6 and 16); the bank column
    // stretches to fill the rest.
    header->resizeSection(FindResultModel::kSlot, 9 * digit);
    header->resizeSection(FindResultModel::kCode, 6 * digit);
    header->resizeSection(FindResultModel::kName, 16 * digit);
    // The selection, not the current row: focus coming in makes a row current, never chosen.
    connect(m_Results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Choose(); });
    connect(m_Results, &QTableView::doubleClicked, this, &FindVoiceDlg::Send);
    VoiceDragSource::Attach(m_Results, [this](const QModelIndex& index) -> QMimeData* {
        // A row whose page could not be read gives null instead of drag data.
        const std::optional<VoiceMatch> match = m_Model->Match(index.row());
        return match ? VoiceMime{QByteArray::fromStdString(match->path), match->slot, false}.Data(
                           QString::fromLatin1(match->name))
                     : nullptr;
    });
}

void FindVoiceDlg::LayOut(QPushButton* pick) {
    auto* query = new QGridLayout;
    query->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    query->addWidget(m_Text, 0, 1);
    query->addWidget(m_Category, 0, 2);
    query->addWidget(m_ShowInits, 0, 3);
    query->addWidget(new QLabel(QStringLiteral("Search in:"), this), 1, 0);
    query->addWidget(m_SearchIn, 1, 1, 1, 2);
    query->addWidget(pick, 1, 3);
    query->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_Status, 1);
    bottom->addWidget(m_Progress);
    bottom->addWidget(m_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(query);
    layout->addWidget(m_Results, 1);
    layout->addLayout(bottom);
}

void FindVoiceDlg::Present(const QByteArray& folder, const QByteArray& volume) {
    // An open window is only brought forward: the folder passed in is ignored, and no new scan
    // starts.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    show();
    m_Text->setFocus();
    // An empty folder falls back to the folder searched last.
    const QByteArray chosen = folder.isEmpty() ? m_Folder : folder;
    // The list offers the chosen folder, the volume, then the folders picked before. ItemOf merges
    // duplicates, and empty entries are skipped.
    Offer({chosen, volume});
    SearchIn(chosen);
}

void FindVoiceDlg::Offer(const QByteArrayList& folders) {
    m_SearchIn->clear();
    for (const QByteArray& folder : folders + m_Picked) {
        if (!folder.isEmpty()) {
            ItemOf(folder);
        }
    }
}

int FindVoiceDlg::ItemOf(const QByteArray& folder) {
    // Matched by the folder's bytes, so each folder appears only once.
    const int item = m_SearchIn->findData(folder);
    if (item >= 0) {
        return item;
    }
    m_SearchIn->addItem(FolderNames::Readable(folder), folder);
    return m_SearchIn->count() - 1;
}

void FindVoiceDlg::SearchIn(const QByteArray& folder) {
    m_Folder = folder;
    // An index of -1 leaves the combo with no current item.
    m_SearchIn->setCurrentIndex(folder.isEmpty() ? -1 : ItemOf(folder));
    // The previous scan's note and problem list are cleared before the new scan.
    m_ScanNote.clear();
    m_Status->setToolTip({});
    if (folder.isEmpty()) {
        m_Model->SetPages({}, folder);
        m_Status->setText(QStringLiteral("Choose a folder to search in."));
        return;
    }
    // The query runs first and shows what the index already holds; the scan then adds to it.
    Query();
    ShowScanning(true);
    m_Scan->Start({folder.toStdString()});
}

void FindVoiceDlg::PickFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Search In"),
                                                             QFile::decodeName(m_Folder));
    if (!folder.isEmpty()) {
        const QByteArray picked = QFile::encodeName(folder);
        // The most recent pick moves to the front, with no duplicate left behind.
        m_Picked.removeAll(picked);
        m_Picked.prepend(picked);
        SearchIn(picked);
    }
}

void FindVoiceDlg::Query() {
    // The timer restarts even with no folder, so OnProgress always measures from the last attempt.
    m_SinceQuery.start();
    if (m_Folder.isEmpty()) {
        return;
    }
    VoiceQuery query;
    // Compared with the names as the voice list shows them, Latin-1 letters in either case.
    query.text = m_Text->text().toStdString();
    query.folders = {m_Folder.toStdString()};
    query.category = m_Category->currentData().toString().toStdString();
    query.showInits = m_ShowInits->isChecked();
    // m_ProblemsDue is set only after a clean scan end, and cleared once an answer brings problems
    // back.
    m_Queries->Ask(query, m_ProblemsDue);
}

void FindVoiceDlg::OnAnswer(QueryAnswer answer) {
    // On an error, the list is emptied and the scan note is left out of the status line.
    if (!answer.error.isEmpty()) {
        m_Model->SetPages({}, m_Folder);
        m_Status->setText(QStringLiteral("The voice index cannot be read: ") + answer.error);
        return;
    }
    m_Model->SetPages(std::move(answer.pages), m_Folder);
    if (answer.problems) {
        NoteProblems(*answer.problems);
        m_ProblemsDue = false;
    }
    const size_t found = m_Model->Found();
    QString text = found == 1 ? QStringLiteral("1 voice found.")
                              : QStringLiteral("%1 voices found.").arg(found);
    // The search found more voices than the model lists as rows.
    if (found > size_t(m_Model->rowCount())) {
        text += QStringLiteral(" The first %1 are listed.").arg(m_Model->rowCount());
    }
    // The scan note starts with a space, so it follows the count directly.
    m_Status->setText(text + m_ScanNote);
}

void FindVoiceDlg::OnProgress(qulonglong read, qulonglong toRead) {
    // The real range replaces the busy range that ShowScanning set.
    m_Progress->setRange(0, int(toRead));
    m_Progress->setValue(int(read));
    // Requerying is throttled to at most once every kRequeryMs.
    if (m_SinceQuery.elapsed() >= kRequeryMs) {
        Query();
    }
}

void FindVoiceDlg::OnScanEnded(bool cancelled, const QString& error) {
    ShowScanning(false);
    if (!error.isEmpty()) {
        m_ScanNote = QStringLiteral(" The banks could not be read into the index: ") + error;
    } else if (cancelled) {
        m_ScanNote = QStringLiteral(" Reading the banks was cancelled: some may be missing.");
    }
    // A cancelled or failed scan asks for no problems and keeps its own note.
    m_ProblemsDue = error.isEmpty() && !cancelled;
    Query();
}

// Counted in the status line, listed in its tip, as the command line lists them.
void FindVoiceDlg::NoteProblems(const std::vector<ScanProblem>& problems) {
    constexpr size_t kListed = 20;
    QStringList lines;
    // At most 20 lines are listed: 25 problems give 20 lines followed by "...".
    for (size_t i = 0; i < problems.size() && i < kListed; ++i) {
        lines << FolderNames::Readable(QByteArray::fromStdString(problems[i].path)) +
                     QStringLiteral(": ") + QString::fromLocal8Bit(problems[i].text);
    }
    if (problems.size() > kListed) {
        lines << QStringLiteral("...");
    }
    m_Status->setToolTip(lines.join(u'\n'));
    // With no problems, the tip is emptied and the note is left as it was.
    if (!problems.empty()) {
        m_ScanNote = problems.size() == 1
                         ? QStringLiteral(" 1 bank could not be read.")
                         : QStringLiteral(" %1 banks could not be read.").arg(problems.size());
    }
}

// A range of nothing shows that the scan runs until it says how far it has come.
void FindVoiceDlg::ShowScanning(bool on) {
    m_Progress->setRange(0, 0);
    m_Progress->setVisible(on);
    m_Cancel->setVisible(on);
}

std::optional<VoiceMatch> FindVoiceDlg::Chosen() const {
    const QModelIndexList rows = m_Results->selectionModel()->selectedRows();
    // With single selection, the first selected row is the only one.
    return rows.isEmpty() ? std::nullopt : m_Model->Match(rows.first().row());
}

bool FindVoiceDlg::Choose() {
    const std::optional<VoiceMatch> match = Chosen();
    if (!match) {
        return false;
    }
    // When the hook refuses, the status says why, and Send does not send.
    if (!m_Hooks.show(QByteArray::fromStdString(match->path), match->slot)) {
        m_Status->setText(QStringLiteral("The bank has changed or gone since it was read."));
        return false;
    }
    return true;
}

void FindVoiceDlg::Send() {
    if (Choose()) {
        m_Hooks.send();
    }
}

// Return sends the chosen voice from the list; Escape closes the window.
void FindVoiceDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QDialog::keyPressEvent(event);
    } else if (focusWidget() == m_Results) {
        Send();
    }
}

// Nobody waits for the scan of a closed window: the next opening scans again. A window hidden
// with the screen's desktop or minimised goes on. The main window takes the keys again.
void FindVoiceDlg::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        m_Scan->Cancel();
        if (QWidget* main = parentWidget()) {
            main->activateWindow();
        }
    }
    QDialog::hideEvent(event);
}
