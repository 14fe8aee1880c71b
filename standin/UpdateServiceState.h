#pragma once
// What the update service answers: the version answer, the release notes and the setup program.

#include <mutex>
#include <string>

namespace standin {

class UpdateServiceState {
public:
    UpdateServiceState();

    // The plain-text version answer, e.g. "V2.0.4.0_0#35".
    void setVersionAnswer(std::string answer);
    std::string versionAnswer() const;
    // The notes proper as GBK bytes, lines joined by "&&&"; served Base64-coded.
    void setNotes(std::string gbkBytes);
    std::string notes() const;
    // The setup program; empty means the download answers 404.
    void setSetup(std::string bytes);
    std::string setup() const;

private:
    mutable std::mutex m_mutex;
    std::string m_versionAnswer;
    std::string m_notes;
    std::string m_setup;
};

}  // namespace standin
