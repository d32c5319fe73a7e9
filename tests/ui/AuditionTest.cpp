#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "CPushButton.h"
#include "ui/ControlIds.h"
#include "ui/MessageBoxAnswer.h"
#include "ui/WindowUser.h"

namespace {

using Notes = QList<QPair<int, int>>;

Notes NoteOns(const QList<int>& notes, int velocity) {
    Notes ons;
    for (const int note : notes) {
        ons.append({note, velocity});
    }
    return ons;
}

const Notes kOffs = NoteOns({60, 63, 64, 67, 72}, 0);
const QString kDeepFinger = QStringLiteral("Ba\tI1-003\tDeep Finger");

}  // namespace

// The audition buttons in the window: what the instrument hears from a press and its release,
// and what the window does when it cannot play. The notes of each play are the audition's own
// test's business.
class AuditionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_User.reset(); }
    void pressPlaysReleaseSilences_data();
    void pressPlaysReleaseSilences();
    void releaseDuringTrillFollowsIt();
    void refusedWhileJobRuns();
    void missingDeviceReported_data();
    void missingDeviceReported();

private:
    // Chooses the first demo bank and sends a voice, as a play needs.
    void SendFirst();
    // Presses or releases the button as the mouse does, or posts what a button would for an id
    // no audition button has.
    void Press(int id, bool press);

    std::unique_ptr<WindowUser> m_User;
};

void AuditionTest::init() {
    m_User = std::make_unique<WindowUser>();
    m_User->SaveSettings(m_User->Volume());
}

void AuditionTest::SendFirst() {
    WindowUser& user = *m_User;
    QVERIFY(user.WaitIdle());
    QVERIFY(user.ChooseBank("Demo1.s1v"));
    QVERIFY(user.DoubleClickRow(kVoices, kDeepFinger));
    QVERIFY(user.WaitIdle());
    QVERIFY(user.WaitForVoice("Deep Finger"));
}

void AuditionTest::Press(int id, bool press) {
    if (auto* button = m_User->Control<CPushButton>(id)) {
        if (press) {
            QTest::mousePress(button, Qt::LeftButton);
        } else {
            QTest::mouseRelease(button, Qt::LeftButton);
        }
        return;
    }
    QCoreApplication::postEvent(
        m_User->Dialog(),
        new CPushButton::Event(press ? CPushButton::kPressEvent : CPushButton::kReleaseEvent, id,
                               QPoint(3, 4)));
}

void AuditionTest::pressPlaysReleaseSilences_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("notes");
    QTest::newRow("Note") << kNote << QList<int>{60};
    QTest::newRow("any other id") << 6 << QList<int>{60, 64, 67, 72};
}

// A second release with nothing sounding still sends every note off.
void AuditionTest::pressPlaysReleaseSilences() {
    QFETCH(int, id);
    QFETCH(QList<int>, notes);
    WindowUser& user = *m_User;
    user.Run([&] {
        SendFirst();
        const size_t first = user.Received();
        Press(id, true);
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(first), NoteOns(notes, 64), WindowUser::kPatience);
        Press(id, false);
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(first), NoteOns(notes, 64) + kOffs,
                                  WindowUser::kPatience);
        QVERIFY(user.Instrument().SoundingNotes().empty());
        Press(id, false);
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(first), NoteOns(notes, 64) + kOffs + kOffs,
                                  WindowUser::kPatience);
    });
}

// The release is handled after the press has played the whole trill, pauses included.
void AuditionTest::releaseDuringTrillFollowsIt() {
    WindowUser& user = *m_User;
    user.Run([&] {
        SendFirst();
        const size_t first = user.Received();
        QElapsedTimer clock;
        clock.start();
        Press(kTrill, true);
        Press(kTrill, false);
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(first), NoteOns({60, 64, 67, 72}, 64) + kOffs,
                                  WindowUser::kPatience);
        QVERIFY(clock.elapsed() >= 3 * 400);
        QVERIFY(user.Instrument().SoundingNotes().empty());
    });
}

// While a send runs the buttons play nothing; the instrument hears only the dump.
void AuditionTest::refusedWhileJobRuns() {
    WindowUser& user = *m_User;
    user.Run([&] {
        SendFirst();
        QVERIFY(user.DoubleClickRow(kVoices, kDeepFinger));
        const size_t first = user.Received();
        Press(kNote, true);
        Press(kNote, false);
        QVERIFY(user.WaitIdle());
        QTest::qWait(20);
        QCOMPARE(user.NotesFrom(first), (Notes{{-1, -1}}));
    });
}

void AuditionTest::missingDeviceReported_data() {
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("error");
    QTest::newRow("no input") << false << "MidiInWin.cpp:"
                              << " Cannot open MIDI device for input";
    QTest::newRow("no output") << true << "MidiOutWin.cpp:"
                               << " sending MIDI message";
}

// With a port list showing no device, press and release each report the port's error and send
// nothing; the window goes on and plays once the device is chosen again.
void AuditionTest::missingDeviceReported() {
    QFETCH(bool, output);
    QFETCH(QString, module);
    QFETCH(QString, error);
    WindowUser& user = *m_User;
    Settings settings = WindowUser::Playing(user.Volume());
    (output ? settings.m_MidiOut : settings.m_MidiIn) = -1;
    Settings::Save(settings);
    user.Run([&] {
        QVERIFY(user.WaitIdle());
        QVERIFY(user.ChooseBank("Demo1.s1v"));
        QVERIFY(user.DoubleClickRow(kVoices, kDeepFinger));
        QVERIFY(user.WaitIdle());
        QVERIFY(user.Enabled(kNote));
        const size_t first = user.Received();
        {
            MessageBoxAnswer answer;
            Press(kNote, true);
            Press(kNote, false);
            QTRY_COMPARE_WITH_TIMEOUT(answer.m_Texts.size(), 2, WindowUser::kPatience);
            for (const QString& text : answer.m_Texts) {
                QVERIFY2(text.startsWith(module) && text.endsWith(error), qPrintable(text));
            }
        }
        QCOMPARE(user.NotesFrom(first), Notes());
        QVERIFY(user.Enabled(kNote) && user.Enabled(kQuit));
        QCOMPARE(user.Rows(kVoices).size(), 29);

        QVERIFY(user.ChooseEntry(output ? kMidiOut : kMidiIn, "Sonavist Virtual EX5"));
        QVERIFY(user.DoubleClickRow(kVoices, kDeepFinger));
        QVERIFY(user.WaitIdle());
        QVERIFY(user.WaitForVoice("Deep Finger"));
        const size_t later = user.Received();
        Press(kNote, true);
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(later), NoteOns({60}, 64), WindowUser::kPatience);
        Press(kNote, false);
        QTRY_COMPARE_WITH_TIMEOUT(user.NotesFrom(later).size(), 6, WindowUser::kPatience);
    });
}

QTEST_MAIN(AuditionTest)
#include "AuditionTest.moc"
