/*
 * Checks that log records behave as plain values: empty defaults, independent copies, assignment
 * that replaces the whole list, and moves that leave the source intact. Message and SampleModel
 * build the records, and most results are compared as the one-line text Describe makes of a model,
 * such as "pump s1 w5 e0 [1/2:msg;]" for name, status, warnings, errors and then type/level:text
 * of each message.
 */
#include <kelmshore/log/log_records.h>

#include "log/log_describe.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

using kelmshore::test::Describe;

CLogError Message(int type, int level, const char* text) {
  CLogError e;
  e.m_nType = type;
  e.m_nLevel = level;
  e.m_strDescription = text;
  return e;
}

CLogModel SampleModel() {
  CLogModel m;
  m.m_strName = "pump";
  m.m_nStatus = 1;
  m.m_nWarningCount = 5;  // counts are kept as given, not derived from the list
  m.m_nErrorCount = 0;
  // Types 1, 0, 3 and -1 at level 2 show that a type is stored as given, in list order.
  for (int type : {1, 0, 3, -1}) m.m_Errors.m_List.AddTail(Message(type, 2, "msg"));
  return m;
}

TEST(LogRecordsTest, DefaultsAreEmpty) {
  const CLogModel m;
  EXPECT_EQ(Describe(m), " s0 w0 e0 []");
  const CLogError e;
  EXPECT_TRUE(e.m_strDescription.IsEmpty());
  EXPECT_EQ(e.m_nType, 0);
  EXPECT_EQ(e.m_nLevel, 0);
}

TEST(LogRecordsTest, CopiesAreDeepBothWays) {
  CLogModel source = SampleModel();
  const std::string before = Describe(source);
  EXPECT_EQ(before, "pump s1 w5 e0 [1/2:msg;0/2:msg;3/2:msg;-1/2:msg;]");

  CLogModel copy(source);
  copy.m_Errors.m_List.GetHead().m_strDescription = "changed";
  copy.m_Errors.m_List.AddTail(Message(2, 1, "added"));
  EXPECT_EQ(Describe(source), before);

  // The other direction: a change in the source must not reach the copy.
  source.m_Errors.m_List.GetTail().m_nLevel = 9;
  EXPECT_EQ(Describe(copy), "pump s1 w5 e0 [1/2:changed;0/2:msg;3/2:msg;-1/2:msg;2/1:added;]");

  CLogModels models;
  models.m_List.AddTail(SampleModel());
  CLogModels assigned;
  // Lists of models can be assigned but not copy-constructed, so the target is built empty first.
  assigned = models;
  assigned.m_List.GetHead().m_Errors.m_List.RemoveAll();
  EXPECT_EQ(Describe(models.m_List.GetHead()), before);
}

TEST(LogRecordsTest, AssigningEmptyListsEmptiesTheTarget) {
  CLogErrors errors;
  errors.m_List.AddTail(Message(1, 1, "x"));
  errors = CLogErrors();
  EXPECT_TRUE(errors.m_List.IsEmpty());

  CLogModels models;
  models.m_List.AddTail(SampleModel());
  const CLogModels empty;
  models = empty;
  EXPECT_TRUE(models.m_List.IsEmpty());
  models = models;  // self-assignment keeps nothing broken
  EXPECT_TRUE(models.m_List.IsEmpty());
}

TEST(LogRecordsTest, MovesCopyAndLeaveTheSource) {
  CLogError source = Message(2, 3, "disk full");
  CLogError moved(std::move(source));
  EXPECT_EQ(source.m_strDescription, "disk full");  // NOLINT(bugprone-use-after-move): moving copies
  CLogError assigned;
  assigned = std::move(moved);
  EXPECT_EQ(moved.m_strDescription, "disk full");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(assigned.m_nType, 2);
  EXPECT_EQ(assigned.m_nLevel, 3);

  // CLogModel can still be copied although its m_Errors cannot be copy-constructed, so its copy
  // has to fill that list by other means.
  static_assert(!std::is_copy_constructible_v<CLogErrors>);
  static_assert(!std::is_copy_constructible_v<CLogModels>);
  static_assert(std::is_copy_assignable_v<CLogErrors> && std::is_copy_assignable_v<CLogModels>);
}

}  // namespace
