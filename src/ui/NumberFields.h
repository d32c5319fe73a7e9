#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class CSpinButtonCtrl;
class DialogControls;
class QLineEdit;
class QWidget;
struct Settings;

// The window's three typed numbers, Device No, SysEx Delay and MIDI Delay, each a field with its
// arrows. The values kept are what a job gets and what is saved: they follow the arrows'
// announcements unclamped, and the fields are read back whole only when asked.
class NumberFields : public QObject {
    Q_OBJECT
public:
    NumberFields(QWidget* window, const DialogControls& controls);

    // The arrows' ranges, and Device No 1.
    void Reset();
    void Load(const Settings& settings);
    void Store(Settings& settings) const;
    // Shows the values in the fields.
    void Show();
    // Reads the fields into the values in order; a field that is not a number within its bounds
    // stops the reading there with a message and takes the focus.
    bool Read();
    // The same without a word: each field holding a number within its bounds gives its value,
    // the others keep theirs.
    void Take();

private:
    struct Field {
        QLineEdit* edit;
        CSpinButtonCtrl* spin;
        uint32_t largest;
        uint32_t value;
    };
    enum { kDeviceNo, kSysexDelay, kMidiDelay, kCount };

    // The field's number, or why it is none (empty when it is one).
    static QString Refusal(const Field& field, uint32_t& value);

    QWidget* m_Window;
    Field m_Fields[kCount];
};
