/*
 * Builds the main window's controls and lays them out: the MIDI parameters box across the top, the
 * voice-bank browser beside a column holding the settings and audition boxes, and the path line
 * with "Quit" along the bottom. The constructor calls the four Create helpers. Each one fills its
 * member pointers and returns a group box parented to the window. The tab order is set last, since
 * it needs every member already made. The helpers in the anonymous namespace shape the kinds of
 * control that repeat: check boxes with their text on the left, digit-only number fields, port
 * lists, and field-and-arrow pairs.
 */
#include "DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <iterator>

#include "CFolderTree.h"
#include "CPortCombo.h"
#include "CPushButton.h"
#include "CSignalEdit.h"
#include "CSpinButtonCtrl.h"
#include "Tagged.h"

namespace {

// A check box with its text on the left.
QCheckBox* LeftTextCheck(const QString& text, int controlId, QWidget* parent) {
    // Reversing the layout direction puts the box after its text, so the boxes in a column line up
    // on the right.
    auto* check = Tagged(new QCheckBox(text, parent), controlId);
    check->setLayoutDirection(Qt::RightToLeft);
    return check;
}

// A right-aligned field that takes only digits. The pattern allows zero digits, so an empty field
// passes the validator as well.
QLineEdit* NumberEdit(int controlId, QWidget* parent) {
    auto* edit = Tagged(new QLineEdit(parent), controlId);
    edit->setAlignment(Qt::AlignRight);
    // The validator is parented to the edit, so it is deleted with the edit.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // Wide enough for five digits, plus a fixed 12 pixels for the frame and margins.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return edit;
}

CPortCombo* PortList(int controlId, QWidget* parent) {
    auto* combo = Tagged(new CPortCombo(parent), controlId);
    // The combo keeps a width of about 24 characters rather than growing to fit its longest port
    // name.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(24);
    return combo;
}

// A field and its arrows side by side.
QHBoxLayout* Paired(QLineEdit* edit, CSpinButtonCtrl* spin) {
    auto* pair = new QHBoxLayout;
    // With no spacing, the arrows sit against their field.
    pair->setSpacing(0);
    pair->addWidget(edit);
    pair->addWidget(spin);
    return pair;
}

}  // namespace

DialogControls::DialogControls(QDialog* window) {
    m_Quit = Tagged(new QPushButton(QStringLiteral("Quit"), window), 2);
    // Not the default button: Return ends the program only when "Quit" has the focus.
    m_Quit->setAutoDefault(false);
    // An ignored horizontal size policy lets a long path be clipped instead of widening the
    // window.
    m_PathLine = Tagged(new QLabel(window), 1021);
    m_PathLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_PathLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_PathLine->setFrameShape(QFrame::StyledPanel);
    m_PathLine->setFrameShadow(QFrame::Sunken);

    // The final stretch takes up any spare height, so the settings and audition boxes stay at the
    // top of the column.
    auto* column = new QVBoxLayout;
    column->addWidget(CreateSettings(window));
    column->addWidget(CreateAudition(window));
    column->addStretch(1);

    auto* middle = new QHBoxLayout;
    // Only the browser stretches across the width; the column keeps its natural width.
    middle->addWidget(CreateBrowser(window), 1);
    middle->addLayout(column);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_PathLine, 1);
    bottom->addWidget(m_Quit);

    // Made with the window as parent, this layout becomes the window's layout. The middle row's
    // stretch of 1 gives it all the spare height.
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(CreateMidiParameters(window));
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    // Must come after the Create calls, because it reads every member pointer they set.
    SetTabOrder(window);
}

QGroupBox* DialogControls::CreateMidiParameters(QDialog* window) {
    auto* box = Tagged(new QGroupBox(QStringLiteral("MIDI Parameters"), window), 1000);
    m_MidiIn = PortList(1004, box);
    m_MidiOut = PortList(1005, box);
    m_DeviceNoEdit = NumberEdit(1006, box);
    // Each arrow control is made after the field it is handed, so the field already exists.
    m_DeviceNoSpin = Tagged(new CSpinButtonCtrl(m_DeviceNoEdit, box), 1007);
    m_SysexDelayEdit = NumberEdit(1013, box);
    m_SysexDelaySpin = Tagged(new CSpinButtonCtrl(m_SysexDelayEdit, box), 1014);
    m_MidiDelayEdit = NumberEdit(1016, box);
    m_MidiDelaySpin = Tagged(new CSpinButtonCtrl(m_MidiDelayEdit, box), 1017);
    m_Instrument = Tagged(new QLineEdit(box), 1009);
    m_Id = Tagged(new QPushButton(QStringLiteral("ID"), box), 6);
    m_Id->setAutoDefault(false);
    // Made here but never added to any layout.
    m_IdentDone = Tagged(new CSignalEdit(box), 1018);
    m_SendDone = Tagged(new CSignalEdit(box), 1020);

    auto* deviceRow = new QHBoxLayout;
    deviceRow->addLayout(Paired(m_DeviceNoEdit, m_DeviceNoSpin));
    deviceRow->addSpacing(12);
    deviceRow->addWidget(Tagged(new QLabel(QStringLiteral("Instrument:"), box), 1008));
    deviceRow->addWidget(m_Id);
    deviceRow->addWidget(m_Instrument, 1);

    auto* ports = new QGridLayout;
    ports->addWidget(Tagged(new QLabel(QStringLiteral("MIDI In:"), box), 1001), 0, 0);
    ports->addWidget(m_MidiIn, 0, 1);
    ports->addWidget(Tagged(new QLabel(QStringLiteral("MIDI Out:"), box), 1011), 1, 0);
    ports->addWidget(m_MidiOut, 1, 1);
    ports->addWidget(Tagged(new QLabel(QStringLiteral("Device No:"), box), 1003), 2, 0);
    ports->addLayout(deviceRow, 2, 1);
    // Column 1 stretches, so the port lists and the device row take up the width.
    ports->setColumnStretch(1, 1);

    auto* delays = new QGridLayout;
    delays->addWidget(Tagged(new QLabel(QStringLiteral("SysEx Delay:"), box), 1012), 0, 0);
    delays->addLayout(Paired(m_SysexDelayEdit, m_SysexDelaySpin), 0, 1);
    delays->addWidget(Tagged(new QLabel(QStringLiteral("MIDI Delay:"), box), 1015), 1, 0);
    delays->addLayout(Paired(m_MidiDelayEdit, m_MidiDelaySpin), 1, 1);
    // An empty third row absorbs the spare height, keeping both delay rows at the top.
    delays->setRowStretch(2, 1);

    auto* layout = new QHBoxLayout(box);
    // The ports stretch, while the delays keep their natural width 24 pixels to the right.
    layout->addLayout(ports, 1);
    layout->addSpacing(24);
    layout->addLayout(delays);
    return box;
}

QGroupBox* DialogControls::CreateBrowser(QDialog* window) {
    auto* box = Tagged(new QGroupBox(QStringLiteral("Voice Banks"), window), 1019);
    m_FolderTree = Tagged(new CFolderTree(box), 1010);
    m_FolderTree->setMinimumSize(220, 280);
    m_FileList = Tagged(new QListWidget(box), 1022);
    m_FileList->setMinimumWidth(120);
    m_VoiceList = Tagged(new QListWidget(box), 1023);
    m_VoiceList->setMinimumWidth(240);
    m_Status = Tagged(new QLabel(box), 1029);
    m_Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* lists = new QHBoxLayout;
    // When there is room to spare, tree, files and voices share the width in the ratio 3:2:3.
    lists->addWidget(m_FolderTree, 3);
    lists->addWidget(m_FileList, 2);
    lists->addWidget(m_VoiceList, 3);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(lists, 1);
    layout->addWidget(m_Status);
    return box;
}

QGroupBox* DialogControls::CreateSettings(QDialog* window) {
    auto* box = Tagged(new QGroupBox(QStringLiteral("Settings"), window), 1025);
    m_OnTop = LeftTextCheck(QStringLiteral("On top?"), 1028, box);
    m_CatOrder = LeftTextCheck(QStringLiteral("Cat Order"), 1026, box);
    m_ShowInits = LeftTextCheck(QStringLiteral("Show Inits"), 1027, box);
    auto* layout = new QVBoxLayout(box);
    // The boxes are added top to bottom in this order.
    for (QCheckBox* check : {m_OnTop, m_CatOrder, m_ShowInits}) {
        layout->addWidget(check);
    }
    return box;
}

QGroupBox* DialogControls::CreateAudition(QDialog* window) {
    auto* box = Tagged(new QGroupBox(QStringLiteral("Audition"), window), 1024);
    m_Note = Tagged(new CPushButton(QStringLiteral("Note..."), box), 7);
    m_Major = Tagged(new CPushButton(QStringLiteral("Major..."), box), 4);
    m_Minor = Tagged(new CPushButton(QStringLiteral("Minor..."), box), 3);
    m_Trill = Tagged(new CPushButton(QStringLiteral("Trill..."), box), 5);
    auto* layout = new QVBoxLayout(box);
    for (CPushButton* button : {m_Note, m_Major, m_Minor, m_Trill}) {
        // With auto-default off, Return never presses an audition button.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    return box;
}

void DialogControls::SetTabOrder(QDialog* window) const {
    // This order follows the ids, not the visual layout. For example, "Quit" comes first, and
    // "Minor..." comes before "Major...".
    QWidget* const order[] = {m_Quit,       m_MidiIn,         m_MidiOut,       m_DeviceNoEdit,
                              m_Instrument, m_Minor,          m_Major,         m_Trill,
                              m_Id,         m_FolderTree,     m_FileList,      m_VoiceList,
                              m_CatOrder,   m_SysexDelayEdit, m_MidiDelayEdit, m_ShowInits,
                              m_Note,       m_OnTop};
    // Starting at 1, each widget is chained after the one before it: 18 widgets give 17 links,
    // from "Quit" to "On top?".
    for (size_t i = 1; i < std::size(order); ++i) {
        window->setTabOrder(order[i - 1], order[i]);
    }
}
