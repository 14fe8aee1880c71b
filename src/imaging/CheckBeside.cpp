#include "imaging/CheckBeside.h"

#include "imaging/ImagingLog.h"

#include <exception>
#include <system_error>

namespace imaging {

CheckBeside::CheckBeside(Check check, QString what) : m_check(std::move(check)), m_what(std::move(what))
{
    try {
        m_thread = std::jthread([this](std::stop_token stop) { m_answer = RunCaught(m_check, stop, m_what); });
        m_answered = true;  // by the thread, once it is joined
    } catch (const std::system_error&) {
        // No thread to be had: the check is run when its answer is asked for.
    }
}

CheckBeside::~CheckBeside()
{
    Stop();
}

bool CheckBeside::RunCaught(const Check& check, std::stop_token stop, const QString& what)
{
    try {
        return check(stop);
    } catch (...) {
        // The words need memory too, which may be what ran out: the refusal stands without them.
        try {
            try {
                throw;
            } catch (const std::exception& error) {
                LogLine(QStringLiteral("%1 failed and refused the data: %2").arg(what, QString::fromLocal8Bit(error.what())));
            }
        } catch (...) {
        }
    }
    return false;
}

bool CheckBeside::Answer()
{
    if (m_thread.joinable())
        m_thread.join();
    if (!m_answered) {
        m_answer = RunCaught(m_check, {}, m_what);
        m_answered = true;
    }
    return m_answer;
}

void CheckBeside::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

}  // namespace imaging
