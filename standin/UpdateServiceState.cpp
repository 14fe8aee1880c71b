/*
 * Holds the three update texts behind one mutex, which every accessor takes for its own call only.
 * Getters return copies, so a reader keeps its text while a setter replaces it, but two successive
 * reads can straddle a change. The setup program starts empty.
 */
#include "standin/UpdateServiceState.h"

#include "standin/GbkText.h"

namespace standin {

UpdateServiceState::UpdateServiceState()
    : m_versionAnswer("V2.0.4.0_0#35")
    , m_notes(Utf8ToGbk("修复了已知问题&&&提升了稳定性").value_or(std::string()))
{
}

void UpdateServiceState::setVersionAnswer(std::string answer)
{
    std::lock_guard lock(m_mutex);
    m_versionAnswer = std::move(answer);
}

std::string UpdateServiceState::versionAnswer() const
{
    std::lock_guard lock(m_mutex);
    return m_versionAnswer;
}

void UpdateServiceState::setNotes(std::string gbkBytes)
{
    std::lock_guard lock(m_mutex);
    m_notes = std::move(gbkBytes);
}

std::string UpdateServiceState::notes() const
{
    std::lock_guard lock(m_mutex);
    return m_notes;
}

void UpdateServiceState::setSetup(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_setup = std::move(bytes);
}

std::string UpdateServiceState::setup() const
{
    std::lock_guard lock(m_mutex);
    return m_setup;
}

}  // namespace standin
