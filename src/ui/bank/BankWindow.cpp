/*
 * Builds the Bank window around a BankEditor that it loads first. The slot model reads that
 * editor, and the slot view reports drops. Every edit (drop, paste, rename, category, undo, redo)
 * goes to the editor and then through Refresh or Edited, which redraw the rows, title and button
 * states and show any refusal. Voices from other sources come in through Hooks::take. A slot's
 * patch goes out through Hooks::send, and a successful write is reported through Hooks::saved.
 * Drops, double-clicks, Return and the shortcuts run under WarningGuard.
 */
#include "BankWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "BankSlotModel.h"
#include "BankSlotView.h"
#include "VoiceDragSource.h"
#include "VoiceMime.h"
#include "ui/Tagged.h"
#include "ui/WarningGuard.h"
#include "voice/CarriedVoice.h"
#include "voice/EX5Info.h"
#include "voice/EX5Patch.h"

namespace {

constexpr int kCategoryCount = 23;
const QString kBankFilter = QStringLiteral("Voice banks (*.s1v)");

// Without autoDefault a push button is not pressed by Return, so Return stays free for sending the
// current slot.
QPushButton* Button(const QString& text, int controlId, QWidget* parent) {
    auto* button = Tagged(new QPushButton(text, parent), controlId);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

BankWindow::BankWindow(QWidget* parent, const QByteArray& path, Hooks hooks)
    : QDialog(parent), m_Hooks(std::move(hooks)) {
    // Loading comes before anything else, so a bank that cannot be read raises before any control
    // exists or the window shows.
    m_Editor.Load(path.toStdString());
    setProperty("controlId", 1200);
    // The window deletes itself when it closes, which is why its owner holds it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CreateControls();
    AddShortcuts();
    // Needs the model and the buttons made by CreateControls, since it updates both.
    Refresh();
    resize(420, 560);
    show();
}

BankWindow::~BankWindow() = default;

QByteArray BankWindow::Path() const {
    return QByteArray::fromStdString(m_Editor.Path());
}

void BankWindow::CreateControls() {
    m_Model = new BankSlotModel(
        m_Editor, [this](int voice, const QString& name) { Rename(voice, name); }, this);
    m_Slots = Tagged(new BankSlotView(this), 1201);
    m_Slots->setModel(m_Model);
    m_Slots->horizontalHeader()->setSectionResizeMode(BankSlotModel::kMark,
                                                      QHeaderView::ResizeToContents);
    // Starting at slot 0 gives Paste, F2 and Send a slot before the user clicks anything.
    m_Slots->setCurrentIndex(m_Model->index(0, BankSlotModel::kName));
    VoiceDragSource::Attach(m_Slots, [this](const QModelIndex& index) -> QMimeData* {
        if (!index.isValid()) {
            return nullptr;
        }
        // edited is true because a slot dragged from here means the voice as this window shows it,
        // with unsaved edits included.
        const VoiceMime voice{Path(), index.row(), true};
        return voice.Data(QString::fromStdString(m_Editor.Bank().VoiceRow(index.row())));
    });
    connect(m_Slots, &BankSlotView::VoiceDropped, this, [this](const VoiceMime& voice, int row) {
        // Capturing by reference is enough because Run calls the handler before the slot returns.
        WarningGuard::Run(this, [&] { OnDropped(voice, row); });
    });
    connect(m_Slots, &QAbstractItemView::doubleClicked, this,
            [this] { WarningGuard::Run(this, [this] { Send(); }); });
    m_Save = Button(QStringLiteral("&Save"), 1202, this);
    m_SaveAs = Button(QStringLiteral("Save &As..."), 1203, this);
    m_Undo = Button(QStringLiteral("&Undo"), 1204, this);
    m_Redo = Button(QStringLiteral("&Redo"), 1205, this);
    connect(m_Save, &QPushButton::clicked, this, &BankWindow::Save);
    connect(m_SaveAs, &QPushButton::clicked, this, &BankWindow::SaveAs);
    // The comma operator runs Undo first and then Refresh, so the title and the button states
    // follow the editor.
    connect(m_Undo, &QPushButton::clicked, this, [this] { m_Editor.Undo(), Refresh(); });
    connect(m_Redo, &QPushButton::clicked, this, [this] { m_Editor.Redo(), Refresh(); });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_Undo, m_Redo, m_Save, m_SaveAs}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Slots);
    layout->addLayout(buttons);
}

void BankWindow::AddShortcuts() {
    const auto add = [this](const QKeySequence& keys, const std::function<void()>& run) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        // The shortcuts work wherever the focus is inside this window, not only in the slot list.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, run] { WarningGuard::Run(this, run); });
        addAction(action);
    };
    add(QKeySequence::Undo, [this] { m_Editor.Undo(), Refresh(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { m_Editor.Redo(), Refresh(); });
    add(QKeySequence::Save, [this] { Save(); });
    add(QKeySequence::Paste, [this] { Paste(); });
    add(QKeySequence(Qt::Key_F2),
        [this] { m_Slots->edit(m_Model->index(CurrentSlot(), BankSlotModel::kName)); });
}

int BankWindow::CurrentSlot() const {
    // With no current row, indexAt gives -1, and that becomes slot 0.
    return std::max(m_Slots->currentIndex().row(), 0);
}

void BankWindow::Refresh() {
    m_Model->Refresh();
    // For example, a modified bank at /banks/a.s1v gets the title "a.s1v* - Bank".
    const QString name = QFileInfo(QFile::decodeName(Path())).fileName();
    setWindowTitle(name + (m_Editor.Modified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - Bank"));
    m_Undo->setEnabled(m_Editor.CanUndo());
    m_Redo->setEnabled(m_Editor.CanRedo());
}

void BankWindow::Edited(int voice, const std::string& refusal) {
    Refresh();
    // An empty refusal means the editor took the edit, so only the redraw is needed.
    if (!refusal.empty()) {
        WarningGuard::Warn(this,
                           QString::fromStdString(VoiceBank::SlotOfVoice(voice) + ": " + refusal));
    }
}

// One window shows each bank, so a slot of this bank as edited was dragged out of this window.
void BankWindow::OnDropped(const VoiceMime& voice, int row) {
    if (voice.edited && voice.bank == Path()) {
        // For example, dragging slot 3 onto slot 10 exchanges the two voices; nothing is taken
        // from the file.
        m_Editor.Swap(voice.voice, row);
        Edited(row, {});
    } else {
        Put(voice, row);
    }
    // The current row moves to the drop target, so a following Paste or F2 acts on that slot.
    m_Slots->setCurrentIndex(m_Model->index(row, BankSlotModel::kName));
}

void BankWindow::Paste() {
    // Clipboard data that is not a VoiceMime is ignored without a warning.
    if (const auto voice = VoiceMime::Of(QApplication::clipboard()->mimeData())) {
        Put(*voice, CurrentSlot());
    }
}

// A voice of this window is taken as the window shows it, like `edit --put SLOT=SLOT`.
void BankWindow::Put(const VoiceMime& voice, int slot) {
    std::optional<CarriedVoice> carried;
    QString refusal;
    if (voice.edited && voice.bank == Path()) {
        const char* reason = nullptr;
        carried = CarriedVoice::OfSlot(m_Editor.Bank(), voice.voice, &reason);
        refusal = carried ? QString() : QString::fromLatin1(reason);
    } else {
        // Any other source, including a Bank window for another file, is resolved by the owner,
        // which sets the refusal when it gives no voice.
        carried = m_Hooks.take(voice, refusal);
    }
    // Every path ends in Edited, so a put that was taken and one that was refused both redraw the
    // window.
    Edited(slot, carried ? m_Editor.Put(slot, *carried) : refusal.toStdString());
}

void BankWindow::Rename(int voice, const QString& name) {
    // As UTF-8, a refused character is named as it was typed.
    const QByteArray bytes = name.toUtf8();
    Edited(voice, m_Editor.Rename(voice, bytes.toStdString()));
}

void BankWindow::AddCategoryMenu(QMenu& menu, int voice) {
    QMenu* categories = menu.addMenu(QStringLiteral("&Category"));
    const EX5Info info;
    for (int category = 0; category < kCategoryCount; ++category) {
        // Category 0 is offered with the code "xx" instead of the code EX5Info gives for it;
        // categories 1 to 22 use their own codes.
        const std::string code = category == 0 ? "xx" : info.GetCategoryCode(uint32_t(category));
        const QString text = QString::fromStdString(code) + QStringLiteral("  ") +
                             QString::fromLatin1(info.GetCategoryName(uint32_t(category)));
        categories->addAction(
            text, this, [this, voice, code] { Edited(voice, m_Editor.SetCategory(voice, code)); });
    }
}

void BankWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is in window coordinates, but indexAt expects viewport coordinates.
    const QPoint at = m_Slots->viewport()->mapFrom(this, event->pos());
    const QModelIndex index = m_Slots->indexAt(at);
    QMenu menu(this);
    if (index.isValid()) {
        // Making the clicked row current lets the menu's Paste act on it through CurrentSlot.
        m_Slots->setCurrentIndex(index);
        menu.addAction(QStringLiteral("&Rename"), this, [this, index] {
            m_Slots->edit(m_Model->index(index.row(), BankSlotModel::kName));
        });
        AddCategoryMenu(menu, index.row());
        menu.addAction(QStringLiteral("&Paste"), this, [this] { Paste(); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("&Save"), this, &BankWindow::Save);
    menu.addAction(QStringLiteral("Save &As..."), this, &BankWindow::SaveAs);
    menu.exec(event->globalPos());
}

void BankWindow::keyPressEvent(QKeyEvent* event) {
    // Return sends only while the slot list has the focus; every other key, Escape included, goes
    // to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() == m_Slots) {
        WarningGuard::Run(this, [this] { Send(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void BankWindow::Send() {
    const VoiceBank& bank = m_Editor.Bank();
    // The slot is looked up through its row text, as the voice list shows it; a null patch is
    // shown as the no-drums warning.
    std::unique_ptr<EX5Patch> patch = bank.PatchForRow(bank.VoiceRow(CurrentSlot()));
    if (!patch) {
        WarningGuard::Warn(this, QString::fromLatin1(VoiceBank::kNoDrumsText));
        return;
    }
    m_Hooks.send(std::move(patch));
}

bool BankWindow::Save() {
    return SaveTo(Path());
}

bool BankWindow::SaveAs() {
    // The dialog starts at the bank's current path.
    QFileDialog dialog(this, QStringLiteral("Save Bank As"), QFile::decodeName(Path()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({kBankFilter});
    dialog.setDefaultSuffix(QStringLiteral("s1v"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    // The chosen name is turned back into the file system's bytes, the form Path and the editor
    // use.
    return SaveTo(QFile::encodeName(dialog.selectedFiles().front()));
}

bool BankWindow::SaveTo(const QByteArray& path) {
    if (!m_Editor.Save(path.toStdString())) {
        WarningGuard::Warn(
            this, QStringLiteral("Cannot write %1: %2")
                      .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Redraws only after a successful write, so the title and the marks follow the editor's state
    // after the save.
    Refresh();
    m_Hooks.saved(path);
    return true;
}

// Escape closes the window as the close button does, asking first about unsaved changes.
void BankWindow::reject() {
    close();
}

void BankWindow::closeEvent(QCloseEvent* event) {
    // A bank with no unsaved changes closes without asking.
    if (!m_Editor.Modified()) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Bank"),
        QStringLiteral("Save the changes to %1?")
            .arg(QFileInfo(QFile::decodeName(Path())).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Cancel, or Save followed by a failed write, keeps the window open; a failed write has
    // already shown its warning.
    if (answer == QMessageBox::Discard || (answer == QMessageBox::Save && Save())) {
        event->accept();
    } else {
        event->ignore();
    }
}
