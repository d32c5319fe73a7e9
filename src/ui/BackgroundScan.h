#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Brings the voice index up to date for folders on a thread of its own, so that the window goes
// on while banks are read. One scan at a time: starting another cancels the one running, which
// stops at its next batch of banks, and runs once that one has ended.
class BackgroundScan : public QObject {
    Q_OBJECT
public:
    explicit BackgroundScan(QObject* parent = nullptr) : QObject(parent) {}
    // Cancels a scan and waits for its thread.
    ~BackgroundScan() override;

    void Start(const std::vector<std::string>& folders);
    void Cancel();
    bool Running() const { return m_Thread.joinable(); }

signals:
    // From the scanning thread: banks read so far of those that need reading.
    void Progress(qulonglong read, qulonglong toRead);
    // From the scanning thread: what a wait of over a second is for.
    void Waiting(const QString& text);
    // error is empty unless the index could not be used or written.
    void Finished(bool cancelled, const QString& error);

private:
    void Launch(const std::vector<std::string>& folders);
    void Scan(const std::vector<std::string>& folders);
    void Ended(bool cancelled, const QString& error);

    std::thread m_Thread;
    std::atomic<bool> m_Cancel{false};
    std::optional<std::vector<std::string>> m_Next;
};
