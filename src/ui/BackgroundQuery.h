#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "library/MatchPages.h"

struct QueryAnswer {
    std::shared_ptr<const MatchPages> pages;
    // Asked for with the query: the banks under its folders that could not be read.
    std::optional<std::vector<ScanProblem>> problems;
    QString error;  // empty unless the index could not be used
};

// Answers voice queries on a thread of its own, with a connection of its own to the index, so
// that neither counting a quarter of a million matches nor another program writing the index
// holds up the window. Only the newest query counts: one asked while another is answered
// replaces any still waiting and stops the count, and an answer overtaken by a newer question is
// dropped.
class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    // answered runs on this object's thread.
    explicit BackgroundQuery(std::function<void(QueryAnswer)> answered);
    ~BackgroundQuery() override;

    void Ask(const VoiceQuery& query, bool problems);

private:
    struct Question {
        VoiceQuery query;
        bool problems;
    };

    void Run();

    std::function<void(QueryAnswer)> m_Answered;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::optional<Question> m_Waiting;
    bool m_Stop = false;
    std::thread m_Thread;
};
