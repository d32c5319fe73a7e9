/*
 * Checks how NumberFields reads the device number, SysEx delay and MIDI delay line edits of a bare
 * dialog's DialogControls. Each data row gives the three typed texts, the values Store then
 * writes, the expected message and the field that should end up with the focus. The test loads all
 * three settings as 1, types the texts, shows the window and calls Read while a MessageBoxAnswer
 * collects the message texts. Read must return true exactly when no message is expected.
 */
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include "DialogControls.h"
#include "NumberFields.h"
#include "platform/Settings.h"
#include "ui/MessageBoxAnswer.h"

// The three typed numbers on their own, given any text, also what the fields' keys refuse to
// type (a paste or the platform's input method may still bring it).
class NumberFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void badNumberStopsReadingWithMessage_data();
    void badNumberStopsReadingWithMessage();
};

void NumberFieldsTest::badNumberStopsReadingWithMessage_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<uint>>("values");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("refused");  // the field that takes the focus, -1 for none
    QTest::newRow("all numbers") << QStringList{"99", "7", "0"} << QList<uint>{99, 7, 0} << ""
                                 << -1;
    QTest::newRow("blanks around")
        << QStringList{" 12 ", "30", "600"} << QList<uint>{12, 30, 600} << "" << -1;
    QTest::newRow("largest") << QStringList{"127", "60000", "60000"}
                             << QList<uint>{127, 60000, 60000} << "" << -1;
    // Reading stops at the empty second field after the first was taken as 9, so the second and
    // third keep the loaded 1 and the second takes the focus.
    QTest::newRow("empty middle") << QStringList{"9", "", "600"} << QList<uint>{9, 1, 1}
                                  << "Please enter a positive integer." << 1;
    // 4294967296 is 2^32, one past the largest 32-bit value, so the first field is refused and all
    // three keep 1.
    QTest::newRow("too large for 32 bits")
        << QStringList{"4294967296", "5", "6"} << QList<uint>{1, 1, 1}
        << "Please enter a positive integer." << 0;
    QTest::newRow("negative") << QStringList{"1", "2", "-3"} << QList<uint>{1, 2, 1}
                              << "Please enter a positive integer." << 2;
    QTest::newRow("not digits") << QStringList{"1x", "2", "3"} << QList<uint>{1, 1, 1}
                                << "Please enter a positive integer." << 0;
    // 60001 is a valid integer but over the delay's 60000 bound, so the message names the range
    // instead.
    QTest::newRow("delay above its bound") << QStringList{"5", "60001", "3"} << QList<uint>{5, 1, 1}
                                           << "Please enter an integer between 0 and 60000." << 1;
}

// The fields are read in order until one is refused, which then has the focus.
void NumberFieldsTest::badNumberStopsReadingWithMessage() {
    QFETCH(QStringList, typed);
    QFETCH(QList<uint>, values);
    QFETCH(QString, message);
    QFETCH(int, refused);
    QDialog window;
    const DialogControls controls(&window);
    NumberFields numbers(&window, controls);
    Settings ones;
    // With every member at 1, any field that Read never reached shows up as 1 in what Store
    // writes.
    ones.m_DeviceNo = ones.m_SysexDelay = ones.m_MidiDelay = 1;
    numbers.Load(ones);
    QLineEdit* const edits[] = {controls.m_DeviceNoEdit, controls.m_SysexDelayEdit,
                                controls.m_MidiDelayEdit};
    for (int i = 0; i < 3; ++i) {
        edits[i]->setText(typed[i]);
    }
    // Shown so that the refused field can take the focus that is checked at the end.
    window.show();
    // Created before Read so it records the message box that Read raises.
    MessageBoxAnswer answer;
    QCOMPARE(numbers.Read(), message.isEmpty());
    Settings read;
    numbers.Store(read);
    QCOMPARE((QList<uint>{read.m_DeviceNo, read.m_SysexDelay, read.m_MidiDelay}), values);
    QCOMPARE(answer.m_Texts, message.isEmpty() ? QStringList() : QStringList{message});
    if (refused >= 0) {
        QCOMPARE(window.focusWidget(), edits[refused]);
    }
}

QTEST_MAIN(NumberFieldsTest)
#include "NumberFieldsTest.moc"
