#pragma once

class CFolderTree;
class CPortCombo;
class CPushButton;
class CSignalEdit;
class CSpinButtonCtrl;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The main window's controls, each carrying its id in the property "controlId", laid out in the
// window in the order of its template, which is also the tab order. Built once; the window and its
// voice browser connect them. Plain pointers into the window, as a form class holds them; the
// voice browser keeps m_VoiceList current when sorting re-creates the list.
class DialogControls {
public:
    explicit DialogControls(QDialog* window);

    QPushButton* m_Quit = nullptr;
    QLabel* m_PathLine = nullptr;
    CPortCombo* m_MidiIn = nullptr;
    CPortCombo* m_MidiOut = nullptr;
    QLineEdit* m_DeviceNoEdit = nullptr;
    CSpinButtonCtrl* m_DeviceNoSpin = nullptr;
    QLineEdit* m_SysexDelayEdit = nullptr;
    CSpinButtonCtrl* m_SysexDelaySpin = nullptr;
    QLineEdit* m_MidiDelayEdit = nullptr;
    CSpinButtonCtrl* m_MidiDelaySpin = nullptr;
    QLineEdit* m_Instrument = nullptr;
    QPushButton* m_Id = nullptr;
    // Hidden: a job's worker writes into them to hand its completion to the window's thread.
    CSignalEdit* m_IdentDone = nullptr;
    CSignalEdit* m_SendDone = nullptr;
    CFolderTree* m_FolderTree = nullptr;
    QListWidget* m_FileList = nullptr;
    QListWidget* m_VoiceList = nullptr;
    // What the last send or export did.
    QLabel* m_Status = nullptr;
    QCheckBox* m_OnTop = nullptr;
    QCheckBox* m_CatOrder = nullptr;
    QCheckBox* m_ShowInits = nullptr;
    CPushButton* m_Note = nullptr;
    CPushButton* m_Major = nullptr;
    CPushButton* m_Minor = nullptr;
    CPushButton* m_Trill = nullptr;

private:
    QGroupBox* CreateMidiParameters(QDialog* window);
    QGroupBox* CreateBrowser(QDialog* window);
    QGroupBox* CreateSettings(QDialog* window);
    QGroupBox* CreateAudition(QDialog* window);
    void SetTabOrder(QDialog* window) const;
};
