#pragma once
// Keeps the evidence of a failing test at the moment of its first failure, while what the test
// drives still stands: the test hands in what to keep (a screenshot, the requests a stand-in
// received) and this calls it once, from the failure itself, not after the test has torn its
// program down. Registered with GoogleTest for as long as the object lives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

class FailureEvidence
{
public:
    // keep receives a name for the files: the test's suite and name, safe in a file name.
    // Made while the test runs (its SetUp): GoogleTest holds its own lock while it reports a
    // failure, so the test's name is taken here, not at the failure.
    explicit FailureEvidence(std::function<void(const std::string&)> keep)
    {
        auto listener = std::make_unique<Listener>(std::move(keep), CurrentTestName());
        listener_ = listener.get();
        ::testing::UnitTest::GetInstance()->listeners().Append(listener.release());
    }
    ~FailureEvidence()
    {
        // Release hands the listener back; it is deleted here.
        delete ::testing::UnitTest::GetInstance()->listeners().Release(listener_);
    }
    FailureEvidence(const FailureEvidence&) = delete;
    FailureEvidence& operator=(const FailureEvidence&) = delete;

    // The running test's suite and name with every character other than letters, digits, '.', '_'
    // and '-' replaced by '_' (parameterised tests carry '/').
    static std::string CurrentTestName()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("unknown");
        for (char& c : name) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
            if (!plain) c = '_';
        }
        return name;
    }

private:
    class Listener : public ::testing::EmptyTestEventListener
    {
    public:
        Listener(std::function<void(const std::string&)> keep, std::string testName)
            : keep_(std::move(keep))
            , testName_(std::move(testName))
        {
        }
        // Called under GoogleTest's lock: what keep does must not call GoogleTest (no assertion,
        // no question about the running test).
        void OnTestPartResult(const ::testing::TestPartResult& result) override
        {
            if (!result.failed() || kept_) return;
            kept_ = true;
            keep_(testName_);
        }

    private:
        std::function<void(const std::string&)> keep_;
        std::string testName_;
        bool kept_ = false;
    };

    Listener* listener_ = nullptr;
};

}  // namespace testsupport
