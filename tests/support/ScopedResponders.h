#pragma once
// Test stand-ins for the platform seams. Each restores what was installed before when it ends.

#include "platform/FileOpener.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "platform/NetworkProbe.h"

#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace testsupport {

// Records every message box and answers from a queue (then with a fixed default).
class ScopedMessageResponder {
public:
    explicit ScopedMessageResponder(int defaultAnswer = platform::AnswerOk);
    ~ScopedMessageResponder();
    ScopedMessageResponder(const ScopedMessageResponder&) = delete;
    ScopedMessageResponder& operator=(const ScopedMessageResponder&) = delete;

    void queueAnswer(int answer);
    std::vector<platform::MessageRequest> requests() const;
    QStringList texts() const;
    int count() const;

private:
    int answer(const platform::MessageRequest& request);

    mutable std::mutex m_mutex;
    std::vector<platform::MessageRequest> m_requests;
    std::deque<int> m_answers;
    int m_defaultAnswer;
    platform::MessagePresenter m_previous;
};

// Answers file and folder pickers from scripted lists and records the requests.
class ScopedFilePicker {
public:
    ScopedFilePicker();
    ~ScopedFilePicker();
    ScopedFilePicker(const ScopedFilePicker&) = delete;
    ScopedFilePicker& operator=(const ScopedFilePicker&) = delete;

    void queueOpen(const QStringList& files);
    void queueSave(const QString& file);
    void queueFolder(const QString& folder);

    std::vector<platform::OpenFileRequest> openRequests() const;
    std::vector<platform::SaveFileRequest> saveRequests() const;
    std::vector<platform::FolderRequest> folderRequests() const;

private:
    class Scripted;
    std::shared_ptr<Scripted> m_picker;
    std::shared_ptr<platform::FilePicker> m_previous;
};

// Records every file the program asks the desktop to open; opens nothing.
class ScopedFileOpener {
public:
    explicit ScopedFileOpener(bool answer = true);
    ~ScopedFileOpener();
    ScopedFileOpener(const ScopedFileOpener&) = delete;
    ScopedFileOpener& operator=(const ScopedFileOpener&) = delete;

    QStringList openedFiles() const;

private:
    class Recorder;
    std::shared_ptr<Recorder> m_recorder;
    std::shared_ptr<platform::FileOpener> m_previous;
};

// Switches the on-line answer for the lifetime of the object.
class ScopedNetworkState {
public:
    explicit ScopedNetworkState(bool online);
    ~ScopedNetworkState();
    ScopedNetworkState(const ScopedNetworkState&) = delete;
    ScopedNetworkState& operator=(const ScopedNetworkState&) = delete;

    void setOnline(bool online) { m_online = online; }

private:
    std::shared_ptr<std::atomic<bool>> m_state;
    std::atomic<bool>& m_online;
    platform::NetworkProbe m_previous;
};

}  // namespace testsupport
