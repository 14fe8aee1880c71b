#include "support/ScopedResponders.h"

namespace testsupport {

ScopedMessageResponder::ScopedMessageResponder(int defaultAnswer)
    : m_defaultAnswer(defaultAnswer)
{
    // The presenter holds a bare pointer to this object, so no message may still be on its way in
    // when the destructor runs.
    m_previous = platform::SetMessagePresenter(
        [this](const platform::MessageRequest& request) { return answer(request); });
}

ScopedMessageResponder::~ScopedMessageResponder()
{
    platform::SetMessagePresenter(std::move(m_previous));
}

int ScopedMessageResponder::answer(const platform::MessageRequest& request)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the queue is looked at, so a message answered by default counts too. With 6
    // and 7 queued and a default of 1, three messages get 6, 7 and 1.
    m_requests.push_back(request);
    if (m_answers.empty())
        return m_defaultAnswer;
    const int next = m_answers.front();
    m_answers.pop_front();
    return next;
}

void ScopedMessageResponder::queueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<platform::MessageRequest> ScopedMessageResponder::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList ScopedMessageResponder::texts() const
{
    std::lock_guard lock(m_mutex);
    QStringList result;
    for (const auto& request : m_requests)
        result << request.text;
    return result;
}

int ScopedMessageResponder::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

class ScopedFilePicker::Scripted final : public platform::FilePicker {
public:
    QStringList openFiles(const platform::OpenFileRequest& request) override
    {
        std::lock_guard lock(mutex);
        openRequests.push_back(request);
        // An unscripted request returns an empty list at once instead of waiting, and is still
        // found among the recorded requests.
        if (opens.empty())
            return {};
        QStringList next = opens.front();
        opens.pop_front();
        return next;
    }
    QString saveFile(const platform::SaveFileRequest& request) override
    {
        std::lock_guard lock(mutex);
        saveRequests.push_back(request);
        if (saves.empty())
            return {};
        QString next = saves.front();
        saves.pop_front();
        return next;
    }
    QString folder(const platform::FolderRequest& request) override
    {
        std::lock_guard lock(mutex);
        folderRequests.push_back(request);
        if (folders.empty())
            return {};
        QString next = folders.front();
        folders.pop_front();
        return next;
    }

    // Guards the three queues and the three records together; the outer class takes it too before
    // touching them.
    mutable std::mutex mutex;
    std::deque<QStringList> opens;
    std::deque<QString> saves;
    std::deque<QString> folders;
    std::vector<platform::OpenFileRequest> openRequests;
    std::vector<platform::SaveFileRequest> saveRequests;
    std::vector<platform::FolderRequest> folderRequests;
};

ScopedFilePicker::ScopedFilePicker()
    : m_picker(std::make_shared<Scripted>())
{
    m_previous = platform::SetFilePicker(m_picker);
}

ScopedFilePicker::~ScopedFilePicker()
{
    platform::SetFilePicker(std::move(m_previous));
}

void ScopedFilePicker::queueOpen(const QStringList& files)
{
    std::lock_guard lock(m_picker->mutex);
    m_picker->opens.push_back(files);
}

void ScopedFilePicker::queueSave(const QString& file)
{
    std::lock_guard lock(m_picker->mutex);
    m_picker->saves.push_back(file);
}

void ScopedFilePicker::queueFolder(const QString& folder)
{
    std::lock_guard lock(m_picker->mutex);
    m_picker->folders.push_back(folder);
}

std::vector<platform::OpenFileRequest> ScopedFilePicker::openRequests() const
{
    std::lock_guard lock(m_picker->mutex);
    return m_picker->openRequests;
}

std::vector<platform::SaveFileRequest> ScopedFilePicker::saveRequests() const
{
    std::lock_guard lock(m_picker->mutex);
    return m_picker->saveRequests;
}

std::vector<platform::FolderRequest> ScopedFilePicker::folderRequests() const
{
    std::lock_guard lock(m_picker->mutex);
    return m_picker->folderRequests;
}

// m_online is a reference into the flag m_state owns, so m_state must stay declared ahead of it.
ScopedNetworkState::ScopedNetworkState(bool online)
    : m_state(std::make_shared<std::atomic<bool>>(online))
    , m_online(*m_state)
{
    // The probe shares ownership of the flag instead of pointing at this object, so a copy of the
    // probe still held elsewhere reads a living flag after the object ends.
    auto state = m_state;
    m_previous = platform::SetNetworkProbe([state] { return state->load(); });
}

ScopedNetworkState::~ScopedNetworkState()
{
    platform::SetNetworkProbe(std::move(m_previous));
}

class ScopedFileOpener::Recorder final : public platform::FileOpener {
public:
    explicit Recorder(bool answer) : answer(answer) {}
    bool open(const QString& path) override
    {
        std::lock_guard lock(mutex);
        // Noted whatever the answer is, so a test of a failed opening can still see which path was
        // asked for.
        opened << path;
        return answer;
    }

    const bool answer;
    mutable std::mutex mutex;
    QStringList opened;
};

ScopedFileOpener::ScopedFileOpener(bool answer)
    : m_recorder(std::make_shared<Recorder>(answer))
{
    m_previous = platform::SetFileOpener(m_recorder);
}

ScopedFileOpener::~ScopedFileOpener()
{
    platform::SetFileOpener(std::move(m_previous));
}

QStringList ScopedFileOpener::openedFiles() const
{
    std::lock_guard lock(m_recorder->mutex);
    return m_recorder->opened;
}

}  // namespace testsupport
