#include "shell/UpdateVersionAnswer.h"

#include <gtest/gtest.h>

namespace {

struct AnswerCase
{
    const char* answer;
    const char* updateVersion;
    const char* size;
    const char* newest;
    const char* flag;
    bool demands;
    bool offers;
};

// GoogleTest finds this by its name and parameter type and prints the answer text for a failing
// case instead of raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << '"' << c.answer << '"';
}

class UpdateVersionAnswerCases : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(UpdateVersionAnswerCases, SlicesAndDecisions)
{
    const AnswerCase& c = GetParam();
    const UpdateVersionAnswer answer(QString::fromUtf8(c.answer));
    EXPECT_EQ(answer.updateVersionText(), QString::fromUtf8(c.updateVersion));
    EXPECT_EQ(answer.sizeText(), QString::fromUtf8(c.size));
    EXPECT_EQ(answer.newestVersion(), QString::fromUtf8(c.newest));
    // The flag is a single character: "_10" gives "1", while updateVersionText() keeps the whole
    // "_10".
    EXPECT_EQ(answer.flag(), QString::fromUtf8(c.flag));
    EXPECT_EQ(answer.demandsUpdate(QStringLiteral("2.0.4.0")), c.demands);
    EXPECT_EQ(answer.offersNewerVersion(QStringLiteral("2.0.4.0")), c.offers);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateVersionAnswerCases,
    ::testing::Values(AnswerCase{"V2.0.5.0_1#35", "V2.0.5.0_1", "35", "2.0.5.0", "1", true, true},
                      AnswerCase{"V2.0.4.0_1#35", "V2.0.4.0_1", "35", "2.0.4.0", "1", false, false},
                      AnswerCase{"V2.0.5.0_0#35", "V2.0.5.0_0", "35", "2.0.5.0", "0", false, true},
                      AnswerCase{"V2.0.5.0_10#35", "V2.0.5.0_10", "35", "2.0.5.0", "1", true, true},
                      // fewer parts compare as older, a longer part as newer
                      AnswerCase{"V2.1.0_1#9", "V2.1.0_1", "9", "2.1.0", "1", false, false},
                      AnswerCase{"V2.0.10.0_1#9", "V2.0.10.0_1", "9", "2.0.10.0", "1", true, true},
                      // no "#": size and update version are the whole answer, and no newer version
                      AnswerCase{"V2.0.5.0_1", "V2.0.5.0_1", "V2.0.5.0_1", "", "", false, false},
                      // no "_": never newer
                      AnswerCase{"V2.0.5.0#35", "V2.0.5.0", "35", "", "", false, false},
                      AnswerCase{"", "", "", "", "", false, false}));

TEST(UpdateVersionAnswer, VersionNumbersAndTheAboutBoxReading)
{
    EXPECT_EQ(UpdateVersionAnswer::VersionNumber(QStringLiteral("2.0.4.0")), 2040);
    EXPECT_EQ(UpdateVersionAnswer::VersionNumber(QStringLiteral("2.0.4a1")), 204);
    EXPECT_EQ(UpdateVersionAnswer::VersionNumber(QStringLiteral("abc")), 0);
    // Too many digits end at the largest value instead of wrapping round to a small or negative
    // one.
    EXPECT_EQ(UpdateVersionAnswer::VersionNumber(QStringLiteral("99999999999999999999999")),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(UpdateVersionAnswer(QStringLiteral("V2.0.5.0_0#35")).newestVersionForAbout(), QStringLiteral("2.0.5.0"));
    EXPECT_EQ(UpdateVersionAnswer(QStringLiteral("V_1#3")).newestVersionForAbout(), QString());
    EXPECT_EQ(UpdateVersionAnswer(QStringLiteral("V2.0.5.0_0")).newestVersionForAbout(), QString());
}

}  // namespace
