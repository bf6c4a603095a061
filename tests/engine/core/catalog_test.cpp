/*
 * Checks how translation catalogs in the PO text format are parsed, looked up and used on screen.
 * The first tests pass text to Catalog::Parse and query the result by context and id, or by count
 * for plurals, while a table of damaged texts checks that each is refused with its line. The
 * engine tests put catalogs into the fixture's files, switch language and read what a Text
 * component shows. The last test leaves the fixture behind: it parses the catalogs on disk and
 * asks SDL_ttf whether both fonts can draw their characters.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/EngineFixture.h"
#include "engine/core/Catalog.h"
#include "engine/ui/Widgets.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// A raw string, so sequences such as \n and \303\251 reach the parser as backslashes and
// characters, and it has to decode them itself. The header's plural rule decides which msgstr[N]
// is picked. "Back" appears twice on purpose: the context "key" makes the two entries distinct.
const char* kFrench = R"(# a comment
msgid ""
msgstr ""
"Language: fr\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

#: game/menus/Ending.cpp
msgid "Play"
msgstr "Jouer"

msgid "Two\tlines\nand \"quotes\" \\ \303\251"
msgstr ""
"Deux\tlignes\n"
"et « guillemets » \\ \303\251"

msgctxt "key"
msgid "Back"
msgstr "Retour"

msgid "Back"
msgstr "Arrière"

#, fuzzy, c-format
msgid "Resume"
msgstr "Résumé"

msgid "Quit"
msgstr ""

#~ msgid "Old"
#~ msgstr "Vieux"

msgid "{n} level"
msgid_plural "{n} levels"
msgstr[0] "{n} niveau"
msgstr[1] "{n} niveaux"
)";

TEST(Catalog, ReadsEntriesEscapesContextsAndPlurals) {
  const Catalog c = Catalog::Parse(kFrench, "fr.po");
  EXPECT_EQ(c.language(), "fr");
  // Turns the null of a failed lookup into "(none)", so a missing entry fails as a readable string
  // comparison and not as a null dereference.
  const auto find = [&](const char* ctx, const char* id) {
    const std::string* s = c.Find(ctx, id);
    return s ? *s : std::string("(none)");
  };
  EXPECT_EQ(find("", "Play"), "Jouer");
  EXPECT_EQ(find("key", "Back"), "Retour");
  EXPECT_EQ(find("", "Back"), "Arrière");
  EXPECT_EQ(find("", "Resume"), "(none)") << "fuzzy entries are left out";
  EXPECT_EQ(find("", "Quit"), "(none)") << "an empty translation shows the English";
  EXPECT_EQ(find("", "Old"), "(none)") << "obsolete entries are left out";
  // "Play" exists only without a context, and a lookup with a context does not fall back to that
  // entry.
  EXPECT_EQ(find("key", "Play"), "(none)");
  // French: 0 and 1 are singular.
  for (const auto& [n, want] : std::vector<std::pair<long long, std::string>>{{0, "{n} niveau"}, {1, "{n} niveau"}, {2, "{n} niveaux"}}) {
    // The header's rule n > 1 yields 0 for counts 0 and 1 and 1 for count 2, and that number is
    // the index into the msgstr[N] forms.
    const std::string* s = c.FindPlural("", "{n} level", n);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s, want) << n;
  }
  // The five are "Play", the escaped text, the two "Back" entries and the plural, which counts
  // once despite its two forms. The header, the fuzzy, the untranslated and the obsolete entries
  // do not count.
  EXPECT_EQ(c.size(), 5u);
}

TEST(Catalog, ReadsOctalEscapesAsBytes) {
  // \303\251 is é in UTF-8, written as octal escapes.
  const Catalog c = Catalog::Parse("msgid \"e\"\nmsgstr \"\\303\\251\"\n", "x.po");
  ASSERT_NE(c.Find("", "e"), nullptr);
  EXPECT_EQ(*c.Find("", "e"), "\xc3\xa9");
  const Catalog k = Catalog::Parse(kFrench, "fr.po");
  // The id is looked up by its decoded bytes, so this also shows that escapes are resolved in
  // msgid and not just in msgstr. The translation starts with an empty string and goes on over two
  // more lines, which the parser joins without adding anything between them.
  const std::string* two = k.Find("", "Two\tlines\nand \"quotes\" \\ \xc3\xa9");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(*two, "Deux\tlignes\net « guillemets » \\ \xc3\xa9");
}

TEST(Catalog, EvaluatesPluralRules) {
  // Polish-style three forms: the rule parser handles C's precedence, ?: and the logic operators.
  const std::string po =
      "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\\n\"\n";
  const Catalog c = Catalog::Parse(po, "pl.po");
  // The teens are the telling cases: 12 ends in 2, but 12%100 is neither below 10 nor at least 20,
  // so it gets form 2, while 22 passes with 22%100 >= 20 and gets form 1. 112 and 104 repeat this
  // above one hundred, where 112%100 is 12 and 104%100 is 4.
  const std::pair<long long, int> cases[] = {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {0, 2}, {112, 2}, {104, 1}};
  for (const auto& [n, form] : cases) EXPECT_EQ(c.PluralIndex(n), form) << n;
  // A catalog without a header uses the English pattern: form 0 for exactly 1, form 1 otherwise,
  // so zero is plural here, unlike in French.
  EXPECT_EQ(Catalog().PluralIndex(1), 0);
  EXPECT_EQ(Catalog().PluralIndex(0), 1);
}

// One row of the refusal table. The name becomes part of the test's name, so it must be unique and
// made of characters GoogleTest accepts there; line is the one the message must report, and fault
// is a piece of text it must contain.
struct Damaged {
  const char* name;
  std::string text;
  int line;
  const char* fault;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Damaged. It makes a failing row print its name.
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

class DamagedCatalog : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedCatalog, IsRefusedNamingFileLineAndFault) {
  const Damaged& d = GetParam();
  try {
    Catalog::Parse(d.text, "po/xx.po");
    // Reached only when Parse returns normally, so a damaged text that is let through fails here.
    ADD_FAILURE() << "accepted";
  } catch (const CatalogError& e) {
    const std::string what = e.what();
    // rfind with start position 0 can only match at the beginning, so this demands that the
    // message starts with file, line and colon, for example "po/xx.po:2: ".
    EXPECT_EQ(what.rfind("po/xx.po:" + std::to_string(d.line) + ": ", 0), 0u) << what;
    EXPECT_NE(what.find(d.fault), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedCatalog,
    ::testing::Values(Damaged{"Unclosed", "msgid \"a\"\nmsgstr \"b\n", 2, "closing"},
                      Damaged{"UnknownEscape", "msgid \"a\"\nmsgstr \"\\q\"\n", 2, "unknown escape"},
                      Damaged{"UnknownKeyword", "msgid \"a\"\nmsgtxt \"b\"\n", 2, "unknown keyword 'msgtxt'"},
                      Damaged{"NoMsgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", 1, "has no msgstr"},
                      Damaged{"Twice", "msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n", 3, "appears twice"},
                      Damaged{"TextAfterString", "msgid \"a\" x\nmsgstr \"b\"\n", 1, "after the closing"},
                      Damaged{"StrayString", "\"a\"\n", 1, "outside any entry"},
                      Damaged{"PluralWithoutRule", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n", 3, "msgstr[N]"},
                      Damaged{"IndexWithoutPlural", "msgid \"a\"\nmsgstr[0] \"b\"\n", 2, "without a msgid_plural"},
                      Damaged{"MissingForm", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n", 1, "lacks msgstr[0]"},
                      Damaged{"FormsAgainstHeader",
                              "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=3; plural=n%3;\\n\"\n"
                              "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"c\"\n",
                              1, "2 plural forms, the header 3"},
                      Damaged{"BadRule", "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n > ;\\n\"\n", 1,
                              "plural rule"},
                      Damaged{"NotUtf8Charset", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n", 1,
                              "must be UTF-8"},
                      Damaged{"NotUtf8Bytes", "msgid \"a\"\nmsgstr \"\xe9t\xe9\"\n", 2, "not UTF-8"}),
    [](const ::testing::TestParamInfo<Damaged>& i) { return std::string(i.param.name); });

class LanguageTest : public testing::EngineTest {};

TEST_F(LanguageTest, TextsShowInTheLanguageChosenAndADamagedCatalogLeavesEnglish) {
  files["po/fr.po"] = kFrench;
  files["po/xx.po"] = "msgid \"Play\"\nmsgstr \"Jouer\n";
  GameObject* go = engine->CreateObject("Label");
  Text* t = go->AddComponent<Text>();
  t->text = "Play";
  EXPECT_EQ(t->Shown(), "Play");

  ASSERT_TRUE(engine->SetLanguage("fr"));
  EXPECT_EQ(engine->language(), "fr");
  EXPECT_EQ(t->Shown(), "Jouer") << "a scene's text is translated as it is shown";
  EXPECT_EQ(t->text, "Play") << "the field keeps the English";
  t->context = "key";
  t->text = "Back";
  EXPECT_EQ(t->Shown(), "Retour");
  t->context.clear();
  // {n} and {all} are filled in after the lookup, so a text without an entry still gets its
  // values.
  t->SetText("Level {n} of {all}", {{"n", "3"}, {"all", "13"}});
  EXPECT_EQ(t->Shown(), "Level 3 of 13") << "no entry: the English, its places filled";
  // Writing the field directly bypasses SetText, so Shown has to notice that the stored arguments
  // belong to a different text.
  t->text = "Play";
  EXPECT_EQ(t->Shown(), "Jouer") << "args given for another text are dropped";
  // SetPlural gets no argument list: the count both picks the form and fills {n}.
  t->SetPlural("{n} level", "{n} levels", 2);
  EXPECT_EQ(t->Shown(), "2 niveaux");
  t->SetPlural("{n} level", "{n} levels", 1);
  EXPECT_EQ(t->Shown(), "1 niveau");
  t->SetText("{a}, {b}", {{"a", "Play"}, {"b", "Play!"}});
  EXPECT_EQ(t->Shown(), "Jouer, Play!") << "a value that is a text of the catalogs is translated as shown";
  // The free functions take no engine, yet they follow the language chosen through it, so they
  // share state with the Text component.
  EXPECT_EQ(Tr("Play"), "Jouer");
  EXPECT_EQ(TrC("key", "Back"), "Retour");
  EXPECT_EQ(TrN("{n} level", "{n} levels", 0), "0 niveau");

  // Empties the log so that the lines examined below come from the loop.
  Log::ClearLines();
  for (const char* bad : {"xx", "zz", "../fr"}) {
    SCOPED_TRACE(bad);
    // Going back to French first gives every round something to lose: a failed switch must end in
    // English, not stay with the language that was active before. The three names stand for a
    // damaged catalog, a missing one and a name that is really a path.
    ASSERT_TRUE(engine->SetLanguage("fr"));
    EXPECT_FALSE(engine->SetLanguage(bad));
    EXPECT_EQ(engine->language(), "en");
    EXPECT_EQ(Tr("Play"), "Play");
  }
  const auto& lines = Log::Lines();
  ASSERT_GE(lines.size(), 3u);
  auto logged = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(logged("mem/po/xx.po:2: a string without its closing")) << "the damaged file and line";
  EXPECT_TRUE(logged("po/zz.po")) << "the missing file";
  EXPECT_TRUE(logged("the game speaks English"));
  EXPECT_TRUE(engine->SetLanguage("en"));
}

// Every letter of every shipped translation has a glyph in the fonts the game draws with.
TEST(Catalogs, ShippedTranslationsHaveGlyphsInTheFonts) {
  const fs::path assets = THISTLEDOWN_ASSETS_DIR;
  // TTF_Init returns 0 on success, and the fonts below cannot be opened before it has run.
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  int languages = 0;
  for (const auto& entry : fs::directory_iterator(assets / "po")) {
    if (entry.path().extension() != ".po") continue;
    ++languages;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const Catalog c = Catalog::Parse(ss.str(), entry.path().string());
    // A floor on the number of entries, so that a nearly empty catalog cannot pass the glyph check
    // merely for lack of text.
    EXPECT_GT(c.size(), 50u) << entry.path();
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
      TTF_Font* f = TTF_OpenFont((assets / "fonts" / font).string().c_str(), 16);
      ASSERT_NE(f, nullptr) << font << ": " << TTF_GetError();
      for (const std::string& s : c.Translations()) {
        for (size_t i = 0; i < s.size();) {
          const auto b = static_cast<unsigned char>(s[i]);
          // The lead byte gives the length of a UTF-8 sequence, and the masks below keep its
          // payload bits. For é, bytes C3 A9, the length is 2, C3 & 1F is 3, and (3 << 6) | 29
          // gives E9. This relies on Parse refusing text that is not UTF-8.
          const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
          uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
          for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
          // Advances before the control character check, because the continue below would
          // otherwise loop on the same character forever.
          i += len;
          if (cp < 0x20) continue;  // line breaks and tabs are not drawn as glyphs
          EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << entry.path().filename() << " " << font << ": U+" << std::hex << cp << " in \"" << s << "\"";
        }
      }
      TTF_CloseFont(f);
    }
  }
  TTF_Quit();
  // Without this an empty po directory would pass, since the loop would have checked nothing.
  EXPECT_GE(languages, 2);
}

}  // namespace
}  // namespace td
