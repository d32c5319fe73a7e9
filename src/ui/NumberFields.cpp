/*
 * Keeps the three numbers as plain values that the spin arrows, Load and Read write and that Store
 * and Show read out. The arrows change a value directly. Typed text reaches it only through Read,
 * which warns and stops at the first bad field, or through Take, which quietly skips bad fields.
 */
#include "NumberFields.h"

#include <QLineEdit>

#include "CSpinButtonCtrl.h"
#include "DialogControls.h"
#include "WarningGuard.h"
#include "platform/Settings.h"

namespace {

// Whole unsigned 32-bit decimal numbers, blanks around them allowed.
bool ParseUnsigned(const QString& text, uint32_t& value) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) {
        return false;
    }
    // Only ASCII digits pass, so signs, inner blanks and other characters are refused before the
    // conversion.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    // Too many digits for 64 bits sets ok false, and anything above 4294967295 is refused too, so
    // "4294967296" fails while " 42 " gives 42.
    if (!ok || number > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

NumberFields::NumberFields(QWidget* window, const DialogControls& controls)
    : m_Window(window),
      m_Fields{{controls.m_DeviceNoEdit, controls.m_DeviceNoSpin, Settings::kMaxDeviceNo, 0},
               {controls.m_SysexDelayEdit, controls.m_SysexDelaySpin, Settings::kMaxDelayMs, 0},
               {controls.m_MidiDelayEdit, controls.m_MidiDelaySpin, Settings::kMaxDelayMs, 0}} {
    // The arrows announce a step before they move and keep their own range.
    for (Field& field : m_Fields) {
        // Each lambda holds a reference into m_Fields, a member array, so it lives as long as this
        // object. The value is the announced position plus the step, e.g. 16 and +1 give 17,
        // unclamped.
        connect(field.spin, &CSpinButtonCtrl::DeltaPos, this,
                [&field](int position, int delta) { field.value = position + delta; });
    }
}

void NumberFields::Reset() {
    m_Fields[kDeviceNo].spin->SetRange(1, 16);
    m_Fields[kDeviceNo].value = 1;
    m_Fields[kSysexDelay].spin->SetRange(5, 100);
    m_Fields[kMidiDelay].spin->SetRange(50, 2000);
}

void NumberFields::Load(const Settings& settings) {
    m_Fields[kSysexDelay].value = settings.m_SysexDelay;
    m_Fields[kMidiDelay].value = settings.m_MidiDelay;
    m_Fields[kDeviceNo].value = settings.m_DeviceNo;
}

void NumberFields::Store(Settings& settings) const {
    settings.m_SysexDelay = m_Fields[kSysexDelay].value;
    settings.m_MidiDelay = m_Fields[kMidiDelay].value;
    settings.m_DeviceNo = m_Fields[kDeviceNo].value;
}

void NumberFields::Show() {
    for (const Field& field : m_Fields) {
        field.edit->setText(QString::number(field.value));
    }
}

QString NumberFields::Refusal(const Field& field, uint32_t& value) {
    if (!ParseUnsigned(field.edit->text(), value)) {
        return QStringLiteral("Please enter a positive integer.");
    }
    // Checked against the field's own largest, so the arrows' ranges set in Reset do not bound
    // typed numbers.
    if (value > field.largest) {
        return QStringLiteral("Please enter an integer between 0 and %1.").arg(field.largest);
    }
    return {};
}

bool NumberFields::Read() {
    for (Field& field : m_Fields) {
        uint32_t value = 0;
        const QString refusal = Refusal(field, value);
        if (!refusal.isEmpty()) {
            WarningGuard::Warn(m_Window, refusal);
            field.edit->setFocus();
            field.edit->selectAll();
            // Fields read before the refused one keep their new values.
            return false;
        }
        field.value = value;
    }
    return true;
}

void NumberFields::Take() {
    for (Field& field : m_Fields) {
        uint32_t value = 0;
        if (Refusal(field, value).isEmpty()) {
            field.value = value;
        }
    }
}
