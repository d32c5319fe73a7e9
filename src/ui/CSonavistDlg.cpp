#include "CSonavistDlg.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

#include "BankDropFilter.h"
#include "Beeper.h"
#include "CAboutDlg.h"
#include "CFolderTree.h"
#include "CPortCombo.h"
#include "CPushButton.h"
#include "CSignalEdit.h"
#include "CSpinButtonCtrl.h"
#include "FindVoiceDlg.h"
#include "SonavistArt.h"
#include "StatusTexts.h"
#include "WarningGuard.h"
#include "conversation/Audition.h"
#include "midi/MidiInWin.h"
#include "midi/MidiOutWin.h"
#include "midi/MidiSystem.h"
#include "ui/bank/BankWindows.h"
#include "ui/receive/ReceiveVoicesDlg.h"
#include "voice/EX5Patch.h"
#include "voice/VoiceBank.h"

namespace {

// The stored state of "On top?": 0 clear, 1 ticked, 2 undecided, which also counts as ticked.
Qt::CheckState CheckState(uint32_t stored) {
    switch (stored) {
        case 0:
            return Qt::Unchecked;
        case 2:
            return Qt::PartiallyChecked;
        default:
            return Qt::Checked;
    }
}

uint32_t StoredState(Qt::CheckState state) {
    return state == Qt::Unchecked ? 0 : state == Qt::Checked ? 1 : 2;
}

}  // namespace

CSonavistDlg::CSonavistDlg(QWidget* parent)
    : QDialog(parent),
      m_Controls(this),
      m_Browser(this, m_Controls,
                [this](std::unique_ptr<EX5Patch> patch) { SendVoice(std::move(patch)); }),
      m_Numbers(this, m_Controls) {
    setWindowTitle(QStringLiteral("Sonavist"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QPixmap::fromImage(SonavistArt::Icon(SonavistArt::kWindowIcon, 32))));
    ConnectControls();
    m_Numbers.Show();
    m_Launcher =
        std::make_unique<JobLauncher>(m_Params, m_Controls.m_IdentDone, m_Controls.m_SendDone);
    new BankDropFilter(this, [this](const QString& folder, const QString& file) {
        Guarded([this, folder, file] { OpenDropped(folder, file); });
    });
    m_FindAction = new QAction(QStringLiteral("&Find..."), this);
    m_FindAction->setShortcut(QKeySequence::Find);
    connect(m_FindAction, &QAction::triggered, this, [this] { Guarded([this] { OnFind(); }); });
    addAction(m_FindAction);
    m_BankWindows = new BankWindows(
        this, [this](std::unique_ptr<EX5Patch> patch) { SendVoice(std::move(patch)); });
    connect(&m_Browser, &VoiceBrowser::EditBank, this, [this](const QByteArray& path) {
        Guarded([this, path] { m_BankWindows->Open(path); });
    });
    connect(m_BankWindows, &BankWindows::Saved, &m_Browser, &VoiceBrowser::BankSaved);
}

// A running job ends only after this thread has handled its completion, so that comes first.
CSonavistDlg::~CSonavistDlg() {
    while (m_Worker) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void CSonavistDlg::Guarded(const std::function<void()>& handler) {
    WarningGuard::Run(this, handler);
}

void CSonavistDlg::ConnectControls() {
    const DialogControls& c = m_Controls;
    connect(c.m_Quit, &QPushButton::clicked, this, &CSonavistDlg::reject);
    for (CPortCombo* ports : {c.m_MidiIn, c.m_MidiOut}) {
        connect(ports, &CPortCombo::CloseUp, this,
                [this] { Guarded([this] { OnPortCloseUp(); }); });
        connect(ports, &CPortCombo::DropDown, this,
                [this] { Guarded([this] { OnPortDropDown(); }); });
    }
    connect(c.m_Id, &QPushButton::clicked, this, [this] { Guarded([this] { OnIdButton(); }); });
    connect(c.m_IdentDone, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { OnIdentDone(); }); });
    connect(c.m_SendDone, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { OnSendDone(); }); });
    connect(c.m_OnTop, &QCheckBox::clicked, this, [this] { Guarded([this] { OnKeepOnTop(); }); });
    connect(&m_Browser, &VoiceBrowser::BankChosen, this, [this] { EnableAudition(false); });
}

void CSonavistDlg::SetFolderProviders(std::shared_ptr<VolumeProvider> volumes,
                                      std::shared_ptr<NetworkProvider> network) {
    m_Browser.SetFolderProviders(std::move(volumes), std::move(network));
}

int CSonavistDlg::DoModal() {
    Guarded([this] { OnInitDialog(); });
    return exec();
}

void CSonavistDlg::OnInitDialog() {
    // A device whose name cannot be read ends the lists there; the window still opens.
    Guarded([this] { FillPortLists(); });
    m_Numbers.Reset();
    EnableAudition(false);
    m_Browser.Reset();
    LoadSettings();
    m_Numbers.Show();
    OnKeepOnTop();
    OnIdButton();
    // Without a first identification the tree would wait for one.
    if (!m_Worker) {
        m_Browser.FillTreeOnce();
    }
}

// Item index = device index, as the jobs open the device by the list's selection.
void CSonavistDlg::FillPortLists() {
    using NameOf = int (*)(int32_t, char*, uint32_t);
    const auto names = [](NameOf nameOf) {
        return [nameOf](int i) {
            char name[EXParams::kTextSize];
            nameOf(i, name, sizeof name);
            return QString::fromLocal8Bit(name);
        };
    };
    MidiDriver& driver = MidiSystem::Driver();
    m_Controls.m_MidiIn->Fill(static_cast<int>(driver.InCount()), names(&MidiInWin::GetDeviceName));
    m_Controls.m_MidiOut->Fill(static_cast<int>(driver.OutCount()),
                               names(&MidiOutWin::GetDeviceName));
}

// The devices present now, in both lists: a device that came or went moves the others' indices.
// Not while a job runs, which opens its devices by the indices it was given.
void CSonavistDlg::OnPortDropDown() {
    if (m_Worker) {
        return;
    }
    MidiSystem::Driver().Refresh();
    FillPortLists();
}

void CSonavistDlg::LoadSettings() {
    Settings settings;
    Settings::Load(settings);
    m_Browser.SetFolder(QByteArray::fromStdString(settings.m_CurrentFolder));
    m_Controls.m_MidiIn->Choose(QString::fromLocal8Bit(settings.m_MidiInName.c_str()),
                                settings.m_MidiIn);
    m_Controls.m_MidiOut->Choose(QString::fromLocal8Bit(settings.m_MidiOutName.c_str()),
                                 settings.m_MidiOut);
    m_Numbers.Load(settings);
    m_Controls.m_OnTop->setCheckState(CheckState(settings.m_KeepOnTop));
}

void CSonavistDlg::OnIdButton() {
    if (m_Worker) {
        Beeper::Beep();  // one job at a time: both write the one job record
        return;
    }
    if (!m_Numbers.Read()) {
        return;
    }
    m_Controls.m_Instrument->setText(QStringLiteral("Identifying..."));
    m_Controls.m_Id->setEnabled(false);
    m_Controls.m_Quit->setEnabled(false);
    setCursor(Qt::BusyCursor);
    m_Worker = m_Launcher.get();
    try {
        ApplyJobTiming();
        if (!m_Launcher->LaunchIdentify(CurrentSettings())) {
            LaunchFailed();
        }
    } catch (...) {
        LaunchFailed();
        throw;
    }
}

void CSonavistDlg::ApplyJobTiming() {
    m_Launcher->SetTiming(kTimeout, kRetries + 1);
}

void CSonavistDlg::LaunchFailed() {
    m_Worker = nullptr;
    unsetCursor();
    m_Controls.m_Instrument->clear();
    m_Controls.m_Id->setEnabled(true);
    m_Controls.m_Quit->setEnabled(true);
}

Settings CSonavistDlg::CurrentSettings() const {
    Settings settings;
    settings.m_CurrentFolder = m_Browser.Folder().toStdString();
    settings.m_MidiIn = m_Controls.m_MidiIn->currentIndex();
    settings.m_MidiOut = m_Controls.m_MidiOut->currentIndex();
    settings.m_MidiInName = m_Controls.m_MidiIn->ChosenName().toLocal8Bit().toStdString();
    settings.m_MidiOutName = m_Controls.m_MidiOut->ChosenName().toLocal8Bit().toStdString();
    m_Numbers.Store(settings);
    settings.m_KeepOnTop = StoredState(m_Controls.m_OnTop->checkState());
    return settings;
}

void CSonavistDlg::OnIdentDone() {
    m_Worker = nullptr;
    const DialogControls& c = m_Controls;
    const std::initializer_list<QWidget*> portControls = {c.m_MidiIn, c.m_MidiOut, c.m_DeviceNoEdit,
                                                          c.m_DeviceNoSpin, c.m_Quit};
    for (QWidget* control : portControls) {
        control->setEnabled(true);
    }
    unsetCursor();
    // What this job found: a job that failed says why rather than leave an earlier answer.
    const bool failed = m_Params.m_ErrorLine[0] != '\0';
    c.m_Instrument->setText(
        QString::fromLocal8Bit(failed ? m_Params.m_ErrorLine : m_Params.m_InstrumentText));
    m_Browser.FillTreeOnce();
}

void CSonavistDlg::OnSendDone() {
    m_Worker = nullptr;
    m_Controls.m_Status->setText(StatusTexts::Sent(m_Params, m_SentVoice, m_SentDevice));
    m_Controls.m_Quit->setEnabled(true);
    EnableAudition(true);
    unsetCursor();
}

void CSonavistDlg::OnKeepOnTop() {
    const bool onTop = m_Controls.m_OnTop->checkState() != Qt::Unchecked;
    if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint)) {
        return;
    }
    // Setting the widget's flags re-creates its native window, which hides the dialog and so
    // ends its modal loop: the window system is told directly instead.
    overrideWindowFlags(onTop ? windowFlags() | Qt::WindowStaysOnTopHint
                              : windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow* window = windowHandle()) {
        window->setFlags(windowFlags());
    }
}

void CSonavistDlg::OnPortCloseUp() {
    m_Controls.m_Id->setEnabled(true);
}

void CSonavistDlg::EnableAudition(bool on) {
    const DialogControls& c = m_Controls;
    for (CPushButton* button : {c.m_Note, c.m_Minor, c.m_Major, c.m_Trill}) {
        button->setEnabled(on);
    }
}

void CSonavistDlg::OpenDropped(const QString& folder, const QString& file) {
    m_Browser.ShowBank(QFile::encodeName(folder), QFile::encodeName(file));
}

void CSonavistDlg::OnFind() {
    if (!m_FindDlg) {
        const auto show = [this](const QByteArray& bank, int slot) {
            const qsizetype name = bank.lastIndexOf(CFolderTree::kSeparator) + 1;
            bool shown = false;
            Guarded([&] {
                shown = m_Browser.ShowVoice(bank.left(name), bank.mid(name),
                                            QString::fromStdString(VoiceBank::SlotOfVoice(slot)));
            });
            return shown;
        };
        m_FindDlg = new FindVoiceDlg(
            this, {show, [this] { Guarded([this] { m_Browser.SendSelected(); }); }});
    }
    const CFolderTree* tree = m_Controls.m_FolderTree;
    const QTreeWidgetItem* item = tree->selectedItems().value(0);
    const QByteArray volume = tree->SelectedVolume();
    const QByteArray folder = item ? tree->GetItemPath(item) : QByteArray();
    // The folder chosen, unless the tree's choice is no folder of a volume (the network's list).
    m_FindDlg->Present(folder.startsWith(volume) ? folder : volume, volume);
}

// Beside the window, on the MIDI In chosen now, until it is closed.
void CSonavistDlg::OnReceive() {
    const int32_t midiIn = CurrentSettings().m_MidiIn;
    auto* receive = new ReceiveVoicesDlg(
        this, midiIn, m_Controls.m_MidiIn->currentText(),
        [this](std::unique_ptr<EX5Patch> patch) { SendVoice(std::move(patch)); });
    receive->setAttribute(Qt::WA_DeleteOnClose);
    receive->show();
}

void CSonavistDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CSonavistDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    m_Browser.AddVoiceActions(menu, event->pos());
    menu.addAction(m_FindAction);
    menu.addAction(QStringLiteral("&Receive..."), this,
                   [this] { Guarded([this] { OnReceive(); }); });
    menu.addAction(QStringLiteral("&About Sonavist..."), this, &CSonavistDlg::OnAbout);
    menu.exec(event->globalPos());
}

bool CSonavistDlg::event(QEvent* event) {
    if (event->type() == CPushButton::kPressEvent || event->type() == CPushButton::kReleaseEvent) {
        const int controlId = static_cast<CPushButton::Event*>(event)->m_ControlId;
        if (event->type() == CPushButton::kPressEvent) {
            Guarded([this, controlId] { OnAuditionPress(controlId); });
        } else {
            Guarded([this] { OnAuditionRelease(); });
        }
        return true;
    }
    return QDialog::event(event);
}

// Return sends the selected voice, chooses the file list's current row and presses "Quit" when it
// has the focus; it does nothing anywhere else.
void CSonavistDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget* focus = focusWidget();
    if (focus == m_Controls.m_Quit) {
        m_Controls.m_Quit->click();
    } else {
        m_Browser.TakeReturn(focus);
    }
}

// While a job runs the dialog must not end: Escape, the close button and "Quit" all come here.
// A Bank window with unsaved changes asks first, and may keep the program open.
void CSonavistDlg::reject() {
    if (m_Controls.m_Quit->isEnabled() && m_BankWindows->CloseAll()) {
        QDialog::reject();
    }
}

// What the fields show is kept where it is a number in bounds; closing asks nothing.
void CSonavistDlg::done(int result) {
    m_Numbers.Take();
    Settings::Save(CurrentSettings());
    m_Browser.FreeTree();
    QDialog::done(result);
}

void CSonavistDlg::SendVoice(std::unique_ptr<EX5Patch> patch) {
    // One record serves every job, so a second one must wait for the first.
    ApplyJobTiming();
    if (m_Worker || !m_Launcher->LaunchSendVoice(CurrentSettings(), std::move(patch))) {
        Beeper::Beep();
        return;
    }
    m_Worker = m_Launcher.get();
    const QListWidgetItem* row = m_Controls.m_VoiceList->currentItem();
    m_SentVoice = row ? StatusTexts::VoiceOfRow(row->text()) : QString();
    m_SentDevice = m_Controls.m_MidiOut->currentText();
    m_Controls.m_Status->setText(
        QStringLiteral("Sending %1 to %2...").arg(m_SentVoice, m_SentDevice));
    m_Controls.m_Quit->setEnabled(false);
    EnableAudition(false);
    setCursor(Qt::BusyCursor);
}

// The audition opens ports through the job record, which a running job holds. A job that has
// signalled only closes its log, which takes no time worth showing.
bool CSonavistDlg::JobRunning() {
    constexpr uint32_t kLastLines = 1000;
    return m_Worker || !m_Launcher->WaitFor(kLastLines);
}

void CSonavistDlg::OnAuditionPress(int controlId) {
    if (JobRunning()) {
        Beeper::Beep();
        return;
    }
    Audition audition(m_Params);
    switch (controlId) {
        case 3:
            audition.PlayMinorChord();
            break;
        case 4:
            audition.PlayMajorChord();
            break;
        case 7:
            audition.PlayNote();
            break;
        default:
            audition.PlayTrill();
            break;
    }
}

void CSonavistDlg::OnAuditionRelease() {
    if (!JobRunning()) {
        Audition(m_Params).Release();
    }
}
