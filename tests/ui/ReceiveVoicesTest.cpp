#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>

#include "midi/virtual/VirtualInstrumentDriver.h"
#include "ui/BankRows.h"
#include "ui/ControlIds.h"
#include "ui/Popups.h"
#include "ui/WindowUser.h"

namespace {

std::vector<uint8_t> Bytes(const QByteArray& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Answers the next message box with the button, and notes that it was asked.
void Answer(QMessageBox::StandardButton button, bool& asked) {
    Popups::WhenShown<QMessageBox>([button, &asked](QMessageBox* box) {
        asked = true;
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
}

}  // namespace

class ReceiveVoicesTest : public QObject {
    Q_OBJECT

private slots:
    void receivedVoiceIsSentBack();
};

// The instrument's dump arrives while the window listens: the voices are listed, another message
// counted, a voice double-clicked goes back to the instrument as it is sent from a bank, and the
// window asks before it closes with voices not saved, and not once they are.
void ReceiveVoicesTest::receivedVoiceIsSentBack() {
    auto instrument = std::make_shared<VirtualInstrument>();
    auto driver = std::make_shared<VirtualInstrumentDriver>(instrument);
    WindowUser user(driver);
    user.SaveSettings(user.Volume());
    const QString bank = user.VolumePath("Demo1.s1v");
    QByteArray second = BankRows::DumpOf(bank, "Ba\tI1-003\tDeep Finger");
    second[2] = 0x05;
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.PickFromMenu(kFiles, QStringLiteral("&Receive...")));
        QTRY_VERIFY_WITH_TIMEOUT(user.Visible(kReceived), WindowUser::kPatience);
        QCOMPARE(user.Text(kListening), QStringLiteral("Listening on Sonavist Virtual EX5"));
        driver->Transmit({Bytes(BankRows::DumpOf(bank, "Pf\tI1-001\tVelvet Grand")),
                          {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
                          Bytes(second)},
                         std::chrono::milliseconds(0));
        QTRY_COMPARE_WITH_TIMEOUT(
            user.Rows(kReceived),
            QStringList({"Pf\tM-001\tVelvet Grand", "Ba\tM-002\tDeep Finger"}),
            WindowUser::kPatience);
        QCOMPARE(user.Text(kReceivedCounts), QStringLiteral("Other messages: 1"));

        QVERIFY(user.DoubleClickRow(kReceived, "Ba\tM-002\tDeep Finger"));
        QTRY_VERIFY_WITH_TIMEOUT(instrument->LastVoice(), WindowUser::kPatience);
        QVERIFY(user.WaitIdle());
        const auto voice = instrument->LastVoice();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice->dump.data()),
                            qsizetype(voice->dump.size())),
                 BankRows::DumpOf(bank, "Ba\tI1-003\tDeep Finger"));

        bool asked = false;
        Answer(QMessageBox::No, asked);
        QVERIFY(user.Click(kCloseReceive));
        QTRY_VERIFY_WITH_TIMEOUT(asked, WindowUser::kPatience);
        QVERIFY(user.Visible(kReceived));

        // Saved, every message as it came; then it closes without a question.
        const QString saved = user.VolumePath("saved.syx");
        Popups::WhenShown<QFileDialog>(
            [saved](QFileDialog* dialog) { Popups::TypeFileName(dialog, saved); });
        QVERIFY(user.Click(kSaveReceived));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), WindowUser::kPatience);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), BankRows::DumpOf(bank, "Pf\tI1-001\tVelvet Grand") +
                                     QByteArray("\xF0\x7E\x7F\x06\x01\xF7", 6) + second);
        QVERIFY(user.Click(kCloseReceive));
        QTRY_VERIFY_WITH_TIMEOUT(!user.Control(kReceived), WindowUser::kPatience);
    });
}

QTEST_MAIN(ReceiveVoicesTest)
#include "ReceiveVoicesTest.moc"
