#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BankWindow;
class EX5Patch;
class QWidget;
struct CarriedVoice;
struct VoiceMime;

// The open Bank windows, one per bank file, and where a voice dropped on one of them comes from:
// a voice of a Bank window as that window shows it, any other as its file holds it.
class BankWindows : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(std::unique_ptr<EX5Patch>)>;

    BankWindows(QWidget* parent, Send send);

    // Brings the bank's window to the front, opening it first when none shows it; a bank that
    // cannot be read raises as loading it does.
    void Open(const QByteArray& path);
    // Closes every window, each asking about unsaved changes first; false when one stays open.
    bool CloseAll();

signals:
    // A Bank window wrote the file.
    void Saved(const QByteArray& path);

private:
    BankWindow* Find(const QByteArray& path) const;
    std::optional<CarriedVoice> Take(const VoiceMime& voice, QString& refusal) const;

    QWidget* m_Parent;
    Send m_Send;
    QList<QPointer<BankWindow>> m_Windows;
};
