/*
 * Feeds literal answer bodies to the readers of session/answers.h and checks what they extract or
 * refuse. ReadCmsAnswer fills a CmsData that the caller owns, keyed by module and then step, and
 * returns something truthy only on failure. The login, token check, roles and pin readers work the
 * other way round: a falsy result is the refusal. No network or server takes part.
 */
#include "session/answers.h"

#include <gtest/gtest.h>

namespace mw {
namespace {

// The entries go in as raw JSON, so a case can pass an array or a quoted string that itself holds
// an escaped array; both forms must read.
std::string Wrap(const std::string& entries) { return R"([{"data":)" + entries + "}]"; }

// Each case: the answer, whether it reads through, and what module 3 holds afterwards as
// "step:content0|content1|content2;" (unset texts as '-').
TEST(CmsAnswer, ReadsStepNamesAndStopsAtTheFirstBadEntry) {
  struct Case {
    std::string body;
    bool ok;
    std::string want;
  };
  // A name gives the step and then the text's slot: "Step3-2" puts its moduleCategory in content2
  // of step 3. Slot 3 in "Step5_3" leaves a record without texts, and "Intro" is passed over
  // without failing. A failed read keeps what came before the bad entry, hence "1:kept|-|-;"
  // beside false.
  const std::vector<Case> cases = {
      {Wrap(R"([{"module":3,"name":"Step2_1","moduleCategory":"a"}])"), true, "2:-|a|-;"},
      {Wrap(R"("[{\"module\":\"3\",\"name\":\"Step2_0\",\"moduleCategory\":\"s\"}]")"), true, "2:s|-|-;"},
      {Wrap(
           R"([{"module":3,"name":"Step3-2","moduleCategory":"x"},{"module":3,"name":"Step4 0","moduleCategory":"y"}])"),
       true, "3:-|-|x;4:y|-|-;"},
      {Wrap(R"([{"module":3,"name":"Step5_3","moduleCategory":"z"}])"), true, "5:-|-|-;"},
      {Wrap(R"([{"module":3,"name":"Intro","moduleCategory":"z"},{"module":3,"name":"Step1_0","moduleCategory":"k"}])"),
       true, "1:k|-|-;"},
      // a step number of two digits, and the entries after it still read
      {Wrap(
           R"([{"module":3,"name":"Step1_0","moduleCategory":"a"},{"module":3,"name":"Step12_0","moduleCategory":"b"},{"module":3,"name":"Step10-2","moduleCategory":"c"},{"module":3,"name":"Step2_0","moduleCategory":"d"}])"),
       true, "1:a|-|-;2:d|-|-;10:-|-|c;12:b|-|-;"},
      {Wrap(
           R"([{"module":3,"name":"Step1_0","moduleCategory":"kept"},{"module":3,"name":"Step99999999999_0","moduleCategory":"n"}])"),
       false, "1:kept|-|-;"},
      {Wrap(R"([{"module":3,"name":"Step10","moduleCategory":"n"}])"), false, ""},
      {Wrap(R"([{"module":"three","name":"Step1_0","moduleCategory":"n"}])"), false, ""},
      {Wrap(R"([{"module":3.5,"name":"Step1_0","moduleCategory":"n"}])"), false, ""},
      {Wrap(R"([{"module":3,"name":"StepX_0","moduleCategory":"n"}])"), false, ""},
      {Wrap(R"([{"module":3,"name":"Step1","moduleCategory":"n"}])"), false, ""},
      {Wrap(R"([{"module":3,"name":"Step1_0"}])"), false, "1:-|-|-;"},
      {Wrap(R"({"module":3})"), false, ""},
      {Wrap(R"("not an array")"), false, ""},
      {R"([{"other":1}])", false, ""},
      {"[]", false, ""},
      {R"({"data":[]})", false, ""},
      {"<html>", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, because a read adds to what the data already holds.
    CmsData data;
    auto failure = ReadCmsAnswer(c.body, data);
    EXPECT_EQ(!failure, c.ok) << c.body;
    std::string got;
    // Steps are expected in ascending number whatever their order in the answer: 1, 12, 10, 2
    // comes out as 1, 2, 10, 12.
    for (auto& [step, r] : data[3])
      got += std::to_string(step) + ":" + r.content0.value_or("-") + "|" + r.content1.value_or("-") + "|" +
             r.content2.value_or("-") + ";";
    EXPECT_EQ(got, c.want) << c.body;
  }
}

TEST(CmsAnswer, ASecondDownloadMergesIntoTheSameRecords) {
  const std::string body = Wrap(R"([{"module":1,"name":"Step0_0","moduleCategory":"a"},
                                    {"module":2,"name":"Step0_1","moduleCategory":"b"}])");
  CmsData data;
  ASSERT_FALSE(ReadCmsAnswer(body, data));
  // Overwrites "a" with "new"; the third read must put "a" back without adding a second record.
  ASSERT_FALSE(ReadCmsAnswer(Wrap(R"([{"module":1,"name":"Step0_0","moduleCategory":"new"}])"), data));
  ASSERT_FALSE(ReadCmsAnswer(body, data));
  EXPECT_EQ(data.size(), 2u);
  EXPECT_EQ(data[1].size(), 1u);
  EXPECT_EQ(data[1][0].content0, "a");
  EXPECT_EQ(data[2][0].content1, "b");
}

TEST(UserAnswers, ReadOnlyWhatIsThereAndText) {
  const auto login = ReadLoginAnswer(R"({"user":{"userName":"ana"},"token":"t"})");
  // FAIL returns from the test, so the dereference below runs only when there is an answer.
  if (!login) FAIL() << "a whole login answer is refused";
  EXPECT_EQ(login->token, "t");
  // An empty token is refused just like a missing one.
  for (const char* bad : {R"({"user":{"userName":"ana"}})", R"({"user":{"userName":"ana"},"token":""})",
                          R"({"user":"ana","token":"t"})", R"({"token":"t"})", "[1]", "nonsense"})
    EXPECT_FALSE(ReadLoginAnswer(bad)) << bad;
  auto user = ReadTokenCheckAnswer(R"({"user":{"userName":"ben"}})");
  if (!user) FAIL() << "a user without roles is refused";
  EXPECT_EQ(user->roles, "");
  EXPECT_FALSE(ReadTokenCheckAnswer(R"({"user":{"userName":1,"roles":"trainer"}})"));
  // The registration's roles: text, or absent (a trainee); an answer that cannot be read is none.
  EXPECT_EQ(ReadRoles(R"({"roles":"trainer"})"), "trainer");
  // Absent roles give an empty text that is present, unlike the refusals below, where null also
  // counts as unreadable.
  EXPECT_EQ(ReadRoles(R"({"message":"registered"})"), "");
  for (const char* bad : {R"({"roles":["trainer"]})", R"({"roles":null})", "[]", "\"trainer\"", "<html>", ""})
    EXPECT_FALSE(ReadRoles(bad)) << bad;
  EXPECT_EQ(ReadMessage(R"({"message":"No such user"})"), "No such user");
  EXPECT_EQ(ReadMessage("<html>"), "");
  EXPECT_FALSE(ReadPinAnswer(R"({"token":5})"));
}

}  // namespace
}  // namespace mw
