#include <signal.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <memory>

#include "midi/jack/JackDriver.h"
#include "support/VirtualEx5Process.h"
#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/WindowUser.h"

// The window plays sonavist-virtual-ex5 over JACK, and the instrument's client dies in the middle
// of a job. The job ends and signals, the window comes back, and the next job runs too: it finds
// no device, logs so and signals. No job error reaches a message box.
class DeviceLossDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendLosesTheInstrument();
    void identificationLosesTheInstrument();
    void portListsFollowDevicesThatComeAndGo();

private:
    // Waits for the start-up identification and chooses the first demo bank.
    void Start();
    // Waits until the instrument has taken what the window sent since `printed`, then kills it.
    void KillAfter(const char* text, size_t printed);
    // Sends a voice to the vanished instrument; the window must come back.
    void SendToNoDevice();
    // Drops the output list down with the mouse and closes it again.
    void DropDownOutputs();
    QStringList Outputs() const;
    QComboBox* Ports(int id) const { return m_User->Control<QComboBox>(id); }
    static bool ServerLists(const QString& port);

    std::unique_ptr<VirtualEx5Process> m_Instrument;
    std::unique_ptr<MessageBoxAnswer> m_Answer;
    std::unique_ptr<WindowUser> m_User;
};

// It answers an identification only long after the job has given up, so that the kill comes
// first however slow the machine.
void DeviceLossDialogTest::init() {
    m_Instrument =
        std::make_unique<VirtualEx5Process>(std::vector<std::string>{"--latency", "10000"});
    QVERIFY2(m_Instrument->WaitReady(), m_Instrument->Output().c_str());
    auto driver = std::make_shared<JackDriver>();
    const int out = m_Instrument->OutputIndex(*driver);
    const int in = m_Instrument->InputIndex(*driver);
    QVERIFY(out >= 0 && in >= 0);
    QFile::remove("Sonavist.log");
    m_User = std::make_unique<WindowUser>(driver);
    Settings settings = WindowUser::Playing(m_User->Volume());
    settings.m_MidiIn = in;
    settings.m_MidiOut = out;
    Settings::Save(settings);
    m_Answer = std::make_unique<MessageBoxAnswer>();
}

void DeviceLossDialogTest::cleanup() {
    QCOMPARE(m_Answer->m_Texts, QStringList());
    m_User.reset();
    m_Instrument.reset();
}

void DeviceLossDialogTest::Start() {
    QVERIFY(m_User->WaitIdle());
    QVERIFY(m_User->ChooseBank("Demo1.s1v"));
}

void DeviceLossDialogTest::KillAfter(const char* text, size_t printed) {
    QVERIFY2(m_Instrument->WaitOutput(text, printed), m_Instrument->Output().c_str());
    // The job may have ended by now on a loaded machine; either way it must come back.
    m_Instrument->Stop(SIGKILL);
    QVERIFY(m_User->WaitIdle());
}

void DeviceLossDialogTest::SendToNoDevice() {
    QVERIFY(m_User->DoubleClickRow(kVoices, "St\tI1-002\tSilk Strings"));
    QVERIFY(!m_User->Enabled(kQuit));
    QVERIFY(m_User->WaitIdle());
    QVERIFY(m_User->Enabled(kNote));
    QFile log("Sonavist.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY2(text.contains("Cannot open MIDI device for input\r\n"), text.constData());
}

// Killed while the send waits before closing its ports.
void DeviceLossDialogTest::sendLosesTheInstrument() {
    m_User->Run([&] {
        Start();
        QVERIFY(m_User->DoubleClickRow(kVoices, "Pf\tI1-001\tVelvet Grand"));
        KillAfter("elements, checksum ok", 0);
        QVERIFY(m_User->Enabled(kNote));
        SendToNoDevice();
    });
}

// Killed after the request reached it, before its answer. The start-up identification has no
// input, so that no late answer to one of its requests is still on its way.
void DeviceLossDialogTest::identificationLosesTheInstrument() {
    Settings settings;
    Settings::Load(settings);
    settings.m_MidiIn = -1;
    Settings::Save(settings);
    m_User->Run([&] {
        Start();
        const size_t printed = m_Instrument->Output().size();
        // Which offers "ID" again.
        QVERIFY(m_User->ChooseEntry(kMidiIn, QString::fromStdString(m_Instrument->OutPort())));
        QVERIFY(m_User->Click(kId));
        KillAfter("identity request for device 1", printed);
        QCOMPARE(m_User->Text(kInstrument), QStringLiteral("No reply to ID request."));
        SendToNoDevice();
    });
}

bool DeviceLossDialogTest::ServerLists(const QString& port) {
    JackDriver driver;
    for (uint32_t i = 0; i < driver.OutCount(); ++i) {
        if (QString::fromStdString(driver.OutName(i)) == port) {
            return true;
        }
    }
    return false;
}

void DeviceLossDialogTest::DropDownOutputs() {
    QComboBox* ports = Ports(kMidiOut);
    QTest::mouseClick(ports, Qt::LeftButton);
    // A list found empty does not drop down.
    QTRY_VERIFY(ports->view()->isVisible() || ports->count() == 0);
    if (ports->view()->isVisible()) {
        QTest::keyClick(ports->view(), Qt::Key_Escape);
        QTRY_VERIFY(!ports->view()->isVisible());
    }
}

// The test's own instruments in the output list, in its order: the JACK server may carry other
// programs' ports too.
QStringList DeviceLossDialogTest::Outputs() const {
    const QComboBox* ports = Ports(kMidiOut);
    const QString own = QStringLiteral("sonavist-test-%1").arg(QCoreApplication::applicationPid());
    QStringList names;
    for (int i = 0; i < ports->count(); ++i) {
        if (ports->itemText(i).contains(own)) {
            names << ports->itemText(i);
        }
    }
    return names;
}

// A list that drops down lists the devices present now; the one chosen stays chosen while it is
// there under its name, and a job reaches it at its new index.
void DeviceLossDialogTest::portListsFollowDevicesThatComeAndGo() {
    const QString first = QString::fromStdString(m_Instrument->InPort());
    const QString firstOut = QString::fromStdString(m_Instrument->OutPort());
    std::unique_ptr<VirtualEx5Process> second;
    m_User->Run([&] {
        Start();
        QCOMPARE(Ports(kMidiOut)->currentText(), first);
        second = std::make_unique<VirtualEx5Process>(std::vector<std::string>{}, "-second");
        QVERIFY2(second->WaitReady(), second->Output().c_str());
        const QString secondIn = QString::fromStdString(second->InPort());
        const QString secondOut = QString::fromStdString(second->OutPort());

        // Appearing: listed after the first, which stays chosen.
        DropDownOutputs();
        QCOMPARE(Outputs(), QStringList({first, secondIn}));
        QCOMPARE(Ports(kMidiOut)->currentText(), first);
        QVERIFY(m_User->ChooseEntry(kMidiOut, secondIn));
        QVERIFY(m_User->ChooseEntry(kMidiIn, secondOut));

        // The first vanishing: the second moves up and stays chosen in both lists.
        m_Instrument->Stop(SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!ServerLists(first), 10000);  // the server notices in its time
        DropDownOutputs();
        QCOMPARE(Outputs(), QStringList({secondIn}));
        QCOMPARE(Ports(kMidiOut)->currentText(), secondIn);
        QCOMPARE(Ports(kMidiIn)->currentText(), secondOut);

        // Vanishing: nothing chosen. Coming back under the first one's place: listed, not chosen.
        second.reset();
        DropDownOutputs();
        QCOMPARE(Outputs(), QStringList());
        QCOMPARE(Ports(kMidiOut)->currentIndex(), -1);
        m_Instrument = std::make_unique<VirtualEx5Process>();
        QVERIFY2(m_Instrument->WaitReady(), m_Instrument->Output().c_str());
        DropDownOutputs();
        QCOMPARE(Outputs(), QStringList({first}));
        QCOMPARE(Ports(kMidiOut)->currentIndex(), -1);
        QCOMPARE(Ports(kMidiIn)->currentIndex(), -1);

        // Chosen again, it answers "ID".
        QVERIFY(m_User->ChooseEntry(kMidiOut, first));
        QVERIFY(m_User->ChooseEntry(kMidiIn, firstOut));
        QVERIFY(m_User->Click(kId));
        QVERIFY(m_User->WaitIdle());
        QCOMPARE(m_User->Text(kInstrument), QStringLiteral("EX5"));
    });
}

QTEST_MAIN(DeviceLossDialogTest)
#include "DeviceLossDialogTest.moc"
