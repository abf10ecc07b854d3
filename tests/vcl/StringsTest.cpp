// Lines with objects: sorted insertion ignoring case, bulk assignment, index errors.

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Strings.h"

namespace {

TEST(Strings, SortedListsInsertAtTheirPlaceIgnoringCase) {
  TStrings s;
  s.SetSorted(true);
  TObject tag;
  EXPECT_EQ(s.Add("vacances.jpg"), 0);
  // Ignoring case, "Arbre.bmp" sorts before "vacances.jpg", so it takes index 0 and pushes the
  // other to 1.
  EXPECT_EQ(s.Add("Arbre.bmp"), 0);
  // "maison.ico" falls between a and v; its object moves with it whenever later strings are
  // inserted.
  EXPECT_EQ(s.AddObject("maison.ico", &tag), 1);
  EXPECT_EQ(s.Add("ARBRE.bmp"), 1);  // equal names keep their order of arrival
  EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Arbre.bmp", "ARBRE.bmp", "maison.ico", "vacances.jpg"}));
  // After "ARBRE.bmp" went in at 1, the object followed its string to index 2.
  EXPECT_EQ(s.Objects(2), &tag);
  // Lookup ignores case too: "MAISON.ICO" finds "maison.ico".
  EXPECT_EQ(s.IndexOf("MAISON.ICO"), 2);
  EXPECT_EQ(s.IndexOfObject(&tag), 2);
}

TEST(Strings, AccentedCapitalsSortAmongTheirLettersAndMatchTheirSmallLetters) {
  TStrings s;
  s.SetSorted(true);
  s.Assign({{"Zèbre.jpg", nullptr}, {"Éclair.jpg", nullptr}, {"eau.jpg", nullptr}, {"Fleur.jpg", nullptr}});
  EXPECT_EQ(s.Texts(), (std::vector<std::string>{"eau.jpg", "Éclair.jpg", "Fleur.jpg", "Zèbre.jpg"}));
  // "été" sorts among the e's, after "Éclair" (c before t) and before "Fleur", so it takes index
  // 2.
  EXPECT_EQ(s.Add("été.bmp"), 2);
  EXPECT_EQ(s.IndexOf("ÉCLAIR.JPG"), 1);
  // Only case is ignored, not accents: "eclair" does not match "Éclair".
  EXPECT_EQ(s.IndexOf("eclair.jpg"), -1);
}

TEST(Strings, AssignSortsOnceAndNotifiesOnce) {
  TStrings s;
  s.SetSorted(true);
  int changes = 0;
  s.OnChange = [&] { ++changes; };
  s.Assign({{"c", nullptr}, {"B", nullptr}, {"a", nullptr}, {"b", nullptr}});
  // Assigning four strings notifies once, not four times.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(s.Texts(), (std::vector<std::string>{"a", "B", "b", "c"}));
  s.BeginUpdate();
  s.Add("d");
  s.Delete(0);
  s.EndUpdate();
  // An Add and a Delete between BeginUpdate and EndUpdate add a single notification.
  EXPECT_EQ(changes, 2);
}

TEST(Strings, OutOfRangeRaisesTheListError) {
  TStrings s;
  s.Add("un");
  try {
    (void)s.Strings(1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Indice de liste hors limites (1)");
  }
  // A negative index raises the same exception.
  EXPECT_THROW(s.Delete(-1), Exception);
}

}  // namespace
