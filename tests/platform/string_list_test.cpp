// String list: splitting, joining, change events around bulk updates, and the line-start table.
#include "platform/string_list.h"

#include <gtest/gtest.h>

namespace dral {
namespace {

// Counts the two list events separately.
struct ChangeCounter {
    int changing = 0;
    int changed = 0;
    void Changing(TStringList&) { ++changing; }
    void Changed(TStringList&) { ++changed; }
};

TEST(StringList, TextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
    TStringList list;
    // The input mixes CRLF, lone LF and lone CR breaks; the trailing CRLF adds no empty fifth
    // line.
    list.SetText(u"a\r\nbc\nd\re\r\n");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[1], u"bc");
    EXPECT_EQ(list[3], u"e");
    EXPECT_EQ(list.Text(), u"a\r\nbc\r\nd\r\ne\r\n");
    // Lines of 1, 2, 1 and 1 characters plus a CRLF after each: 5 + 8 = 13.
    EXPECT_EQ(list.TextLength(), 13);
    // Each start adds the previous line's length plus 2: 0, 0+1+2=3, 3+2+2=7, 7+1+2=10.
    EXPECT_EQ(list.LineStarts(), (std::vector<int32_t>{0, 3, 7, 10}));
    list.Delete(0);
    EXPECT_EQ(list.LineStarts(), (std::vector<int32_t>{0, 4, 7}));
    EXPECT_THROW(list[3], std::exception);
}

TEST(StringList, BulkUpdateRaisesOneChange) {
    TStringList list;
    ChangeCounter counter;
    list.OnChanging = MakeCallback<&ChangeCounter::Changing>(&counter);
    list.OnChange = MakeCallback<&ChangeCounter::Changed>(&counter);
    list.Add(u"x");
    EXPECT_EQ(counter.changed, 1);
    list.BeginUpdate();
    list.Add(u"y");
    list.BeginUpdate();
    list.Put(0, u"z");
    list.EndUpdate();
    list.Insert(0, u"w");
    // The inner EndUpdate leaves one update open, so neither the Put nor the Insert is reported
    // yet.
    EXPECT_EQ(counter.changed, 1);
    list.EndUpdate();
    // One Changing for the lone Add and one for the whole nested update.
    EXPECT_EQ(counter.changing, 2);
    EXPECT_EQ(counter.changed, 2);
    list.SetText(u"1\n2\n3");
    EXPECT_EQ(counter.changed, 3);
    TStringList copy;
    copy.OnChange = MakeCallback<&ChangeCounter::Changed>(&counter);
    copy.Assign(list);
    // Assigning three lines raises one change on the copy.
    EXPECT_EQ(counter.changed, 4);
    EXPECT_EQ(copy.Text(), u"1\r\n2\r\n3\r\n");
}

}  // namespace
}  // namespace dral
