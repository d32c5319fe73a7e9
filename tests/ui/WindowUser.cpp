/*
 * Drives the Sonavist dialog from a test the way a user would. The constructor builds a scratch
 * folder with config and cache roots and a volume holding two demo banks, and installs a MIDI
 * driver; the destructor removes it. Run opens the dialog modally and feeds it the given steps one
 * at a time through its event loop. m_Dialog points at the window only while Run is active, so
 * control lookups and the inputs built on them give null, false or empty outside it. The virtual
 * instrument records what the program sends, which WaitForVoice, NotesFrom and Received read back.
 */
#include "ui/WindowUser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "CSonavistDlg.h"
#include "midi/MidiSystem.h"
#include "midi/virtual/VirtualInstrumentDriver.h"
#include "platform/Settings.h"
#include "support/FakeFolderSources.h"
#include "support/ScratchFolder.h"
#include "ui/ControlIds.h"
#include "ui/Popups.h"

namespace {

// Where a click on a check box lands: its box and text, which need not fill the widget.
QPoint ClickPoint(QWidget* widget) {
    // Any widget other than a check box is clicked at its centre.
    auto* check = qobject_cast<QCheckBox*>(widget);
    if (!check) {
        return widget->rect().center();
    }
    // The style's click rect covers the indicator and the label, and the option needs the text so
    // the rect spans that label.
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    return check->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, check).center();
}

}  // namespace

// With a null driver the program talks to m_Instrument through a VirtualInstrumentDriver, so the
// instrument queries below see what it sends.
WindowUser::WindowUser(std::shared_ptr<MidiDriver> driver)
    : m_Dir(std::make_unique<ScratchFolder>("sonavist-window")),
      m_Instrument(std::make_shared<VirtualInstrument>()) {
    // Points the XDG variables into the scratch folder, so settings and cache land there and
    // SettingsPath can find them.
    m_Dir->PointAt("XDG_CONFIG_HOME", "config");
    m_Dir->PointAt("XDG_CACHE_HOME", "cache");
    QDir().mkpath(FilePath("volume"));
    for (const char* name : {"Demo1.s1v", "Demo2.s1v"}) {
        // SONAVIST_DEMO_BANKS is joined to the file name with no separator added.
        QFile::copy(QStringLiteral(SONAVIST_DEMO_BANKS) + name, VolumePath(name));
    }
    MidiSystem::Install(driver ? std::move(driver)
                               : std::make_shared<VirtualInstrumentDriver>(m_Instrument));
}

WindowUser::~WindowUser() {
    // Clears the driver that the constructor installed.
    MidiSystem::Install(nullptr);
}

// Returns DoModal's result; the steps run in order, each in its own turn of the dialog's event
// loop.
int WindowUser::Run(const std::vector<std::function<void()>>& steps) {
    CSonavistDlg dialog;
    // The only volume offered is the scratch "volume" folder, as a fixed volume.
    dialog.SetFolderProviders(std::make_shared<FakeVolumes>(std::vector<::Volume>{
                                  {"Volume", Volume().toStdString(), VolumeKind::Fixed}}),
                              std::make_shared<FakeNetwork>());
    // Points at a local, which is why it is reset once DoModal returns, before the dialog is
    // destroyed.
    m_Dialog = &dialog;
    size_t next = 0;
    std::function<void()> step;
    // The lambda captures locals by reference, which works because every call is queued on the
    // dialog and so runs inside DoModal below.
    step = [this, &dialog, &steps, &next, &step] {
        // Only the first step waits, retrying every 10 ms until the dialog is shown.
        if (next == 0 && !dialog.isVisible()) {
            QTimer::singleShot(10, &dialog, step);  // a message box of the start-up is up
            return;
        }
        steps[next++]();
        // Each later step is queued so the events of the previous one are handled first; a failed
        // check stops the chain.
        if (next < steps.size() && !QTest::currentTestFailed()) {
            QMetaObject::invokeMethod(&dialog, step, Qt::QueuedConnection);
        } else if (dialog.isVisible()) {
            (void)WaitIdle();  // a failed check is reported already
            // With the steps used up or a check failed, the window still open, this waits for idle
            // and then rejects, ending DoModal.
            dialog.done(QDialog::Rejected);
        }
    };
    // Queued before the start-up launches its job, so the first step sees the window before the
    // job's end can be handled.
    QMetaObject::invokeMethod(&dialog, step, Qt::QueuedConnection);
    const int result = dialog.DoModal();
    m_Dialog = nullptr;
    // If the window closed early with no failure, names the 1-based step that never ran: with 3
    // steps and the dialog closed during step 1, next is 1 and the message says step 2.
    if (next < steps.size() && !QTest::currentTestFailed()) {
        QTest::qFail(
            qPrintable(QStringLiteral("The modal loop ended before step %1").arg(next + 1)),
            __FILE__, __LINE__);
    }
    return result;
}

// Settings for a run that plays: both MIDI ports are index 0 and the given folder is current.
Settings WindowUser::Playing(const QByteArray& folder, int onTop) {
    Settings settings;
    settings.m_CurrentFolder = folder.toStdString();
    settings.m_MidiIn = 0;
    settings.m_MidiOut = 0;
    settings.m_SysexDelay = 2;
    // The send closes its port after this wait; the longest dump needs 285 ms on the cable, and a
    // loaded machine may hand the bytes over late.
    settings.m_MidiDelay = 1000;
    settings.m_KeepOnTop = static_cast<uint32_t>(onTop);
    return settings;
}

QString WindowUser::FilePath(const QString& relative) const {
    // Turns the scratch folder's path from local 8-bit encoding into a QString; relative may hold
    // further slashes.
    return QFile::decodeName(m_Dir->Path().c_str()) + '/' + relative;
}

QString WindowUser::SettingsPath() const {
    return FilePath("config/Sonavist/HKEY_LOCAL_MACHINE.reg");
}

// Reads the settings file line by line, matching `"name"=` without regard to case; a line
// `"MidiIn"=5` gives `5`. Returns empty when the file can't be opened or no line matches.
QByteArray WindowUser::StoredSetting(const char* name) const {
    QFile file(SettingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray start = '"' + QByteArray(name).toLower() + "\"=";
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.toLower().startsWith(start)) {
            // trimmed also drops a trailing carriage return.
            return line.mid(start.size()).trimmed();
        }
    }
    return {};
}

QByteArray WindowUser::Volume() const {
    // Encoded bytes with a trailing slash, the form the fake volume in Run takes.
    return QFile::encodeName(FilePath("volume")) + '/';
}

QString WindowUser::VolumePath(const QString& relative) const {
    return FilePath("volume/" + relative);
}

QDialog* WindowUser::Dialog() const {
    return m_Dialog;
}

// Searches every descendant on each call and returns the first widget whose "controlId" property
// equals id; a widget without the property reads as 0.
QWidget* WindowUser::Control(int id) const {
    if (!m_Dialog) {
        return nullptr;
    }
    const auto children = m_Dialog->findChildren<QWidget*>();
    const auto found = std::find_if(children.begin(), children.end(), [id](const QWidget* child) {
        return child->property("controlId").toInt() == id;
    });
    return found == children.end() ? nullptr : *found;
}

QString WindowUser::Text(int id) const {
    const QWidget* control = Control(id);
    // A combo box gives its current text; other widgets give their "text" property, or empty when
    // it is absent or the control isn't found.
    if (const auto* box = qobject_cast<const QComboBox*>(control)) {
        return box->currentText();
    }
    return control ? control->property("text").toString() : QString();
}

bool WindowUser::Enabled(int id) const {
    const QWidget* control = Control(id);
    return control && control->isEnabled();
}

bool WindowUser::WindowOpen() const {
    return m_Dialog && m_Dialog->isVisible();
}

bool WindowUser::Visible(int id) const {
    const QWidget* control = Control(id);
    return control && control->isVisible();
}

// One string per row with cells joined by tabs, e.g. "Demo1.s1v\t12"; empty when the control isn't
// an item view.
QStringList WindowUser::Rows(int listId) const {
    QStringList rows;
    const auto* view = Control<QAbstractItemView>(listId);
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            cells << model->index(row, column).data().toString();
        }
        rows << cells.join('\t');
    }
    return rows;
}

bool WindowUser::Click(int id) {
    QWidget* control = Control(id);
    // A hidden or missing control isn't clicked; true means the click was sent, not that it had an
    // effect.
    if (!control || !control->isVisible()) {
        return false;
    }
    QTest::mouseClick(control, Qt::LeftButton, {}, ClickPoint(control));
    return true;
}

bool WindowUser::WaitActive() const {
    return QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, kPatience);
}

// Keys go to the dialog's focused widget, or to the dialog when none has focus.
bool WindowUser::Press(int key, Qt::KeyboardModifiers modifiers) {
    if (!m_Dialog) {
        return false;
    }
    QWidget* focus = m_Dialog->focusWidget();
    QTest::keyClick(focus ? focus : m_Dialog, static_cast<Qt::Key>(key), modifiers);
    return true;
}

bool WindowUser::PressIn(int id, int key, Qt::KeyboardModifiers modifiers) {
    QWidget* control = Control(id);
    if (!control) {
        return false;
    }
    // Goes through the focus of the control's own window, which may be a different top-level
    // window from the dialog.
    QWidget* focus = control->window()->focusWidget();
    QTest::keyClick(focus ? focus : control->window(), static_cast<Qt::Key>(key), modifiers);
    return true;
}

bool WindowUser::Type(int id, const QString& text) {
    if (!Click(id)) {
        return false;
    }
    QWidget* field = Control(id);
    // Select all and delete first, so the field ends up holding exactly text.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    return true;
}

bool WindowUser::Step(int spinId, bool up) {
    const QWidget* spin = Control(spinId);
    const auto arrows = spin ? spin->findChildren<QToolButton*>() : QList<QToolButton*>();
    // Expects exactly two tool buttons inside the spin control, the first stepping up and the
    // second down.
    if (arrows.size() != 2) {
        return false;
    }
    QTest::mouseClick(arrows[up ? 0 : 1], Qt::LeftButton);
    return true;
}

bool WindowUser::OpenAndClosePortList(int id) {
    auto* ports = Control<QComboBox>(id);
    // Opens the drop-down and closes it with Return, which keeps the highlighted entry; true when
    // the popup is gone again.
    if (!ports || !Click(id) || !QTest::qWaitFor([ports] { return ports->view()->isVisible(); })) {
        return false;
    }
    QTest::keyClick(ports->view(), Qt::Key_Return);
    return QTest::qWaitFor([ports] { return !ports->view()->isVisible(); });
}

bool WindowUser::ChooseEntry(int id, const QString& text) {
    auto* list = Control<QComboBox>(id);
    if (!list || !Click(id) ||
        !QTest::qWaitFor([list] { return list->view()->isVisible(); }, kPatience)) {
        return false;
    }
    // A port list lists the devices afresh as it drops down.
    const int row = list->findText(text);
    QAbstractItemView* view = list->view();
    if (row < 0) {
        QTest::keyClick(view, Qt::Key_Escape);
        return false;
    }
    // The keys a user takes there: a click right after the list opened is not taken.
    QTest::keyClick(view, Qt::Key_Home);
    // For row 2 this sends Home, Down, Down, then Return.
    for (int i = 0; i < row; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
    }
    QTest::keyClick(view, Qt::Key_Return);
    // True only when the popup closed and the current index is the found row.
    return QTest::qWaitFor([list] { return !list->view()->isVisible(); }, kPatience) &&
           list->currentIndex() == row;
}

bool WindowUser::PickFromMenu(int id, const QString& entry) {
    QWidget* control = Control(id);
    if (!control || !control->isVisible()) {
        return false;
    }
    // Registered before the right click so the handler is in place when the context menu appears.
    Popups::WhenShown<QMenu>([entry](QMenu* menu) { Popups::ClickAction(menu, entry); });
    // Through the window, as the platform delivers it: the press opens the context menu.
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                      control->mapTo(window, control->rect().center()));
    // A failure inside the menu handler shows up here through the test's failed state.
    return !QTest::currentTestFailed();
}

bool WindowUser::ChooseFolder(int buttonId, const QString& folder) {
    if (!Control(buttonId)) {
        return false;
    }
    // The file dialog opened by the button gets folder typed as its file name.
    Popups::WhenShown<QFileDialog>(
        [folder](QFileDialog* dialog) { Popups::TypeFileName(dialog, folder); });
    return Click(buttonId) && !QTest::currentTestFailed();
}

QModelIndex WindowUser::Row(int listId, const QString& row) const {
    auto* view = Control<QAbstractItemView>(listId);
    const QStringList rows = Rows(listId);
    // The row text must match a whole tab-joined row exactly once; a duplicate or missing row
    // gives an invalid index.
    if (!view || rows.count(row) != 1) {
        return {};
    }
    const QModelIndex index = view->model()->index(int(rows.indexOf(row)), 0);
    // Scrolled into view so visualRect gives a point inside the viewport.
    view->scrollTo(index);
    return index;
}

bool WindowUser::ClickRow(int listId, const QString& row) {
    const QModelIndex index = Row(listId, row);
    if (!index.isValid()) {
        return false;
    }
    auto* view = Control<QAbstractItemView>(listId);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return true;
}

bool WindowUser::DoubleClickRow(int listId, const QString& row) {
    if (!ClickRow(listId, row)) {
        return false;
    }
    auto* view = Control<QAbstractItemView>(listId);
    // The first click selects the row; its position is looked up again in case that click scrolled
    // the view.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(Row(listId, row)).center());
    return true;
}

// Looks only at direct children, comparing column 0 exactly, and returns the first match.
QTreeWidgetItem* WindowUser::TreeItem(QTreeWidgetItem* parent, const QString& text) const {
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text) {
            return parent->child(i);
        }
    }
    return nullptr;
}

bool WindowUser::ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    // Aims one row height in from the item's left edge, kept inside the viewport: left 40 and
    // height 20 give x 60, while left 90 in a 100-wide viewport gives 110, clamped to 99.
    const int x = std::clamp(rect.left() + rect.height(), 0, tree->viewport()->width() - 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    // Succeeds only when the selection is exactly this one item.
    return tree->selectedItems() == QList<QTreeWidgetItem*>{item};
}

bool WindowUser::OpenFolder(const QStringList& levels) {
    auto* tree = Control<QTreeWidget>(kTree);
    // Waits for the tree to be filled before walking it level by level from the top.
    if (!tree || !QTest::qWaitFor([tree] { return tree->topLevelItemCount() > 0; }, kPatience)) {
        return false;
    }
    QTreeWidgetItem* level = tree->invisibleRootItem();
    for (const QString& text : levels) {
        level = TreeItem(level, text);
        if (!level || !ClickItem(tree, level)) {
            return false;
        }
        // Right expands the selected level so its children can be matched on the next pass.
        QTest::keyClick(tree, Qt::Key_Right);
    }
    return true;
}

bool WindowUser::ChooseBank(const QString& file) {
    // Rows match whole, so with several columns file must be the full tab-joined row.
    return ClickRow(1022, file);
}

bool WindowUser::WaitIdle() {
    // Gives false when control 2 is still disabled after kPatience.
    return QTest::qWaitFor([this] { return Enabled(2); }, kPatience);
}

bool WindowUser::WaitForVoice(const QString& name) {
    return QTest::qWaitFor(
        [this, &name] {
            const auto voice = m_Instrument->LastVoice();
            // Waits for the last voice the instrument received to have a good checksum and a
            // Latin-1 name equal to name.
            return voice && voice->checksumOk && QString::fromLatin1(voice->name) == name;
        },
        kPatience);
}

QList<QPair<int, int>> WindowUser::NotesFrom(size_t first) const {
    QList<QPair<int, int>> notes;
    const auto received = m_Instrument->ReceivedMessages();
    for (size_t i = first; i < received.size(); ++i) {
        const auto& message = received[i];
        // One pair per message from first on, so positions stay aligned: a three-byte note-on on
        // channel 1 such as 90 3C 64 gives (60, 100); any other message gives (-1, -1).
        notes.append(message.size() == 3 && message[0] == 0x90
                         ? qMakePair(int(message[1]), int(message[2]))
                         : qMakePair(-1, -1));
    }
    return notes;
}

size_t WindowUser::Received() const {
    // A count to pass later as first to NotesFrom, so only messages sent after it are read.
    return m_Instrument->ReceivedMessages().size();
}
